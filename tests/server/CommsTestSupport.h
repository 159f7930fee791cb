/*
 * Sets up process-wide state in the order the app needs it: data folder, settings and hosts,
 * transport factory, and only then the engine and its singletons. The destructor takes the engine
 * down first and then puts that state back, so one CommsApp should live at a time. A test signs
 * in, steps frames to let requests go out, and answers them through the fake transport. LogCapture
 * is separate and listens to the shared log for as long as it lives.
 */
#pragma once
// What the server-client and download-queue tests share: an app of their own (a fresh data folder,
// fresh secrets, the server host as a setting, one engine) whose HTTP client talks to a
// FakeHttpTransport, or to the real one, and a signed-in user.

#include "core/AppEnvironment.h"
#include "core/URIManager.h"
#include "platform/log/Log.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/net/Reachability.h"
#include "platform/scene/Engine.h"
#include "platform/storage/DataFolders.h"
#include "platform/storage/Settings.h"
#include "server/CommunicationManager.h"
#include "server/PasswordVerifier.h"
#include "server/UserState.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <stdlib.h>
#include <string>
#include <vector>

namespace kelv::testing {

inline constexpr const char* kApiHost = "api.kelv.test";
inline constexpr const char* kApiBase = "https://api.kelv.test/app/kelvapi";
inline constexpr const char* kSessionToken = "tok-3f9a61c2-session";

class CommsApp {
public:
    struct Options {
        std::string mHost = kApiHost;          // the production host, and the only token host
        std::vector<std::string> mTokenHosts;  // empty: the host alone
        double mConnectTimeoutSeconds = 20.0;
        double mResponseTimeoutSeconds = 20.0;
        std::string mCaFile;
        bool mFakeTransport = true;
    };

    CommsApp() : CommsApp(Options()) {}
    explicit CommsApp(const Options& options) {
        // mkdtemp replaces the X characters in place, so the text has to be writable. If it fails,
        // mPath stays empty and the destructor removes nothing.
        std::string pattern = (std::filesystem::temp_directory_path() / "kelv-comms-test-XXXXXX").string();
        if (mkdtemp(pattern.data())) mPath = pattern;
        storage::DataFolders::SetPersistentDataPath(mPath);

        storage::Settings settings;
        storage::Settings::MakeFresh(settings);
        settings.mProductionHost = options.mHost;
        settings.mDevelopmentHost.clear();
        settings.mTestHost.clear();
        settings.mTokenHosts =
            options.mTokenHosts.empty() ? std::vector<std::string>{options.mHost} : options.mTokenHosts;
        settings.mConnectTimeoutSeconds = options.mConnectTimeoutSeconds;
        settings.mResponseTimeoutSeconds = options.mResponseTimeoutSeconds;
        settings.mCaFile = options.mCaFile;
        std::string error;
        URIManager::SetMode(URIManager::URIManagerModeEnum::Production);
        EXPECT_TRUE(URIManager::SetHosts("", "", options.mHost, error)) << error;
        AppEnvironment::SetSettings(std::move(settings));
        PasswordVerifier::SetIterations(1000);

        if (options.mFakeTransport) {
            CommunicationManager::SetTransportFactory([this](const HttpClientOptions&) {
                auto transport = std::make_unique<FakeHttpTransport>();
                // The returned unique_ptr owns the transport; mFake only watches it and is set
                // when the factory runs. With mFakeTransport off it stays null, and Fake() and
                // LastSent() must not be called.
                mFake = transport.get();
                return transport;
            });
        } else {
            CommunicationManager::SetTransportFactory(nullptr);
        }
        mEngine = std::make_unique<Engine>();
        mComms = CommunicationManager::Instance();
        mUser = UserState::Instance();
    }

    ~CommsApp() {
        // The engine goes while its settings, data folder and transport factory are still in
        // place. The factory captures this object, so it has to be cleared as well.
        mEngine.reset();
        CommunicationManager::SetTransportFactory(nullptr);
        Reachability::SetOverride(std::nullopt);
        AppEnvironment::Reset();
        storage::DataFolders::Reset();
        PasswordVerifier::SetIterations(PasswordVerifier::kDefaultIterations);
        // Passing an error code keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
    }
    CommsApp(const CommsApp&) = delete;
    CommsApp& operator=(const CommsApp&) = delete;

    // Signed in and online with the token in the current session.
    void SignIn(const std::string& token = kSessionToken) {
        mUser->GetCurrentSession()->SetAuthenticationToken(token);
        mUser->SetWorkingOnline(true);
        mUser->SetLoggedIn(true);
    }

    void Frames(int count, float seconds = 0.25f) {
        for (int i = 0; i < count; ++i) mEngine->Step(seconds);
    }

    FakeHttpTransport& Fake() { return *mFake; }
    // Needs at least one request sent, since back() on an empty list is undefined.
    const FakeHttpTransport::Sent& LastSent() { return mFake->Requests().back(); }
    Engine& GetEngine() { return *mEngine; }
    CommunicationManager& Comms() { return *mComms; }
    UserState& User() { return *mUser; }
    const std::string& DataPath() const { return mPath; }

private:
    std::string mPath;
    std::unique_ptr<Engine> mEngine;
    FakeHttpTransport* mFake = nullptr;
    CommunicationManager* mComms = nullptr;
    UserState* mUser = nullptr;
};

// Adds a memory sink for its lifetime.
class LogCapture {
public:
    LogCapture() { Log::AddSink(mSink); }
    ~LogCapture() { Log::RemoveSink(mSink); }
    // A copy would share the sink, and its destructor would take that sink off the log while the
    // first capture still needed it.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    MemoryLogSink* operator->() const { return mSink.get(); }

private:
    std::shared_ptr<MemoryLogSink> mSink = std::make_shared<MemoryLogSink>();
};

}  // namespace kelv::testing
