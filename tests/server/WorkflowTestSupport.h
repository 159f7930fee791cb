/*
 * Gives a test a complete app in one object and lets it decide what the network answers. Building
 * a WorkflowApp installs the content names, creates the app, registers the workflows, connects the
 * scripted server when the transport is fake, and runs one frame. The test then adds routes or
 * stored files, creates a workflow and runs frames; requests pass through Answer, and the
 * addresses sent can be read back afterwards. The managers are singletons that the app only points
 * to, and the content lookup is static too, so it is taken out again at the end.
 */
#pragma once
// What the workflow tests share: an app of their own (the comms test app plus the registry with a
// few built-in models and techniques, the download queue, the workflow manager with every class
// registered, the preferences and the event broadcast) and a scripted stand-in for the server that
// answers through the fake HTTP transport by address.

#include "core/ApplicationPreferences.h"
#include "core/EventManager.h"
#include "core/StorageManager.h"
#include "core/StoredAsset.h"
#include "platform/net/FakeHttpTransport.h"
#include "server/DownloadManager.h"
#include "server/WorkflowManager.h"
#include "tests/server/CommsTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kelv::testing {

// Routes are stored by path alone, so this one has no host. The files base is a full address
// because it is handed to the client inside descriptions; its host must stay the one that Answer
// strips.
inline constexpr const char* kApiPath = "/app/kelvapi";
inline constexpr const char* kFilesBase = "https://api.kelv.test/files/";

// The content bundles as the registry sees them: a model collection and a few techniques.
class WorkflowContentLookup : public StorageContentLookup {
public:
    std::vector<std::string> GetResourceList(StoredAsset::FileFormatEnum format) const override {
        switch (format) {
            case StoredAsset::FileFormatEnum::PlaybookModel:
                return {"SoccerBall", "Cone", "Mannequin"};
            case StoredAsset::FileFormatEnum::Technique:
                return {"SpinTurn", "ChopTurn"};
            default:
                return {};
        }
    }
    // There is no bundle behind the names: a test can ask whether an asset is built in, but gets
    // no content for it.
    Ref<bundle::Bundle> GetAssetBundle(StoredAsset::FileFormatEnum) const override { return {}; }
    bool IsAssetInBundle(StoredAsset::FileFormatEnum format, std::string_view name) const override {
        const std::vector<std::string> names = GetResourceList(format);
        return std::find(names.begin(), names.end(), name) != names.end();
    }
};

// Answers the fake transport's requests by address: a route per path (query left out), asset
// descriptions with their files, and searches by text. A path without a route is never answered.
class ScriptedServer {
public:
    struct Reply {
        long mStatus = 200;
        std::string mBody;
    };
    struct AssetFile {
        std::string mID, mType, mFileName, mName, mVersion;
    };

    void Route(const std::string& path, long status, std::string body) {
        // A second route for the same path replaces the first, so a test can change an answer
        // between two requests.
        mRoutes[path] = {status, std::move(body)};
    }
    void Forget(const std::string& path) { mRoutes.erase(path); }
    void Api(const std::string& path, long status, std::string body) {
        Route(std::string(kApiPath) + path, status, std::move(body));
    }

    static std::string FileLocation(const AssetFile& asset) {
        return kFilesBase + asset.mID + "/" + asset.mFileName + "?v=" + asset.mVersion;
    }
    static std::string FilePath(const AssetFile& asset) {
        return "/files/" + asset.mID + "/" + asset.mFileName;
    }
    static std::string Description(const AssetFile& asset) {
        // The values go into the JSON unescaped, so they must contain no quotes or backslashes.
        return R"({"ID":")" + asset.mID + R"(","location":")" + FileLocation(asset) + R"(","fileName":")" +
               asset.mFileName + R"(","name":")" + asset.mName + R"(","type":")" + asset.mType +
               R"(","version":")" + asset.mVersion + R"("})";
    }
    // The asset's location request and its file.
    void Asset(const AssetFile& asset, std::string fileBody = "file bytes", long fileStatus = 200) {
        // The description always answers 200; fileStatus affects only the file, so a test can fail
        // the download after a good lookup.
        Api("/assets/" + asset.mID, 200, Description(asset));
        Route(FilePath(asset), fileStatus, std::move(fileBody));
    }
    // "/assets?name=" + text answers these results.
    void Search(const std::string& text, long status, std::string body) {
        // The text is compared with everything after "name=" as it stands in the address, so it
        // has to be given in its encoded form.
        mSearches[text] = {status, std::move(body)};
    }

    void Install(FakeHttpTransport& fake) {
        // The responder keeps a pointer to this object and looks the answer up at each request, so
        // routes added later count at once.
        fake.SetResponder([this](const FakeHttpTransport::Sent& sent) { return Answer(sent); });
    }

    std::optional<HttpResult> Answer(const FakeHttpTransport::Sent& sent) const {
        std::string path = sent.mUrl;
        const std::string origin = "https://api.kelv.test";
        if (path.rfind(origin, 0) == 0) path = path.substr(origin.size());
        std::string query;
        if (const size_t mark = path.find('?'); mark != std::string::npos) {
            query = path.substr(mark + 1);
            path = path.substr(0, mark);
        }
        const Reply* reply = nullptr;
        // A search by name looks only among the searches. Without a match it stays unanswered,
        // even if a route for the plain assets path exists.
        if (path == std::string(kApiPath) + "/assets" && query.rfind("name=", 0) == 0) {
            auto found = mSearches.find(query.substr(5));
            if (found != mSearches.end()) reply = &found->second;
        } else if (auto found = mRoutes.find(path); found != mRoutes.end()) {
            reply = &found->second;
        }
        if (!reply) return std::nullopt;
        return FakeHttpTransport::Reply(reply->mStatus, reply->mBody);
    }

private:
    std::map<std::string, Reply> mRoutes;
    std::map<std::string, Reply> mSearches;
};

class WorkflowApp {
public:
    WorkflowApp() : WorkflowApp(CommsApp::Options()) {}
    explicit WorkflowApp(const CommsApp::Options& options, bool signIn = true)
        : mContent(InstallContent()), mApp(options) {
        if (signIn) mApp.SignIn();
        mStorage = StorageManager::Instance();
        mDownloads = DownloadManager::Instance();
        mWorkflows = WorkflowManager::Instance();
        mPreferences = ApplicationPreferences::Instance();
        mEvents = EventManager::Instance();
        WorkflowManager::RegisterAllWorkflows();
        if (options.mFakeTransport) mServer.Install(mApp.Fake());
        // The managers start; the registry loads its (absent) file before a test fills it.
        Frames(1);
    }
    ~WorkflowApp() { StorageManager::SetContentLookup(nullptr); }
    WorkflowApp(const WorkflowApp&) = delete;
    WorkflowApp& operator=(const WorkflowApp&) = delete;

    void Frames(int count, float seconds = 0.125f) {
        for (int i = 0; i < count; ++i) {
            mApp.GetEngine().Step(seconds);
            ++mFrame;
        }
    }
    // Frames until `done` holds (true), or the limit (false).
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 200) {
        // The condition is checked before each frame and once more after the last, so a result
        // from the final frame still counts. At the default step, 200 frames are 25 s of engine
        // time.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    int Frame() const { return mFrame; }

    template <class T>
    std::shared_ptr<T> Create(WorkflowSequence::SequenceType type) {
        // Starts as a value other than the expected one, so an error left unset would be noticed.
        // The result may be null, which the caller has to check.
        WorkflowManager::WorkflowError error = WorkflowManager::WorkflowError::Unknown;
        std::shared_ptr<T> workflow = mWorkflows->CreateWorkflowOf<T>(type, error);
        EXPECT_EQ(error, WorkflowManager::WorkflowError::WorkflowCreated);
        return workflow;
    }
    void Destroy(const std::shared_ptr<WorkflowSequence>& workflow) { mWorkflows->DestroyWorkflow(workflow); }

    // A stored, available file (written through the registry) with its local and server versions.
    void StoreFile(const std::string& id, StoredAsset::FileFormatEnum format, const std::string& fileName,
                   const std::string& version = "20240301090000", const std::string& serverVersion = "") {
        StoredAsset asset;
        asset.SetAssetID(id);
        asset.SetFileFormat(format);
        asset.SetAssetFileName(fileName);
        asset.SetAssetName("Asset " + id);
        asset.SetVersion(version);
        // Without a server version the two are equal, so the file counts as current; a different
        // one lets a test set up a stored file that the server has since changed.
        asset.SetServerVersion(serverVersion.empty() ? version : serverVersion);
        asset.GenerateLocalFileName();
        // The text differs from the "file bytes" that Asset serves by default, so a test can tell
        // a stored copy from a fresh download.
        const std::string bytes = "stored " + id;
        mStorage->SaveAndRegisterAsFile(
            &asset, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        ASSERT_TRUE(IsAvailable(id)) << id;
    }
    // A registered description without a local copy.
    void Describe(const std::string& id, StoredAsset::FileFormatEnum format, const std::string& fileName,
                  const std::string& serverLocation = "") {
        StoredAsset asset;
        asset.SetAssetID(id);
        asset.SetFileFormat(format);
        asset.SetAssetFileName(fileName);
        asset.SetAssetName("Asset " + id);
        asset.SetServerLocation(serverLocation);
        asset.GenerateLocalFileName();
        ASSERT_EQ(mStorage->RegisterAsset(&asset, StorageManager::UpdateScopeEnum::CreateIfDoesNotExist),
                  StorageManager::ErrorsEnum::Success);
    }
    bool IsAvailable(const std::string& id) const {
        // An unknown ID gives false, just like a known asset whose file isn't there.
        const std::optional<StoredAsset> stored = mStorage->GetAssetFromID(id);
        return stored && stored->GetAvailable();
    }
    bool IsReserved(const std::string& id) const {
        const std::optional<StoredAsset> stored = mStorage->GetAssetFromID(id);
        return stored && stored->GetReserved();
    }

    // The addresses sent so far that contain `part`.
    std::vector<std::string> Sent(const std::string& part = "") {
        std::vector<std::string> out;
        for (const auto& sent : mApp.Fake().Requests()) {
            // An empty part is found in every address, so the default returns them all.
            if (sent.mUrl.find(part) != std::string::npos) out.push_back(sent.mUrl);
        }
        return out;
    }

    CommsApp& App() { return mApp; }
    ScriptedServer& Server() { return mServer; }
    UserState& User() { return mApp.User(); }
    StorageManager& Storage() { return *mStorage; }
    DownloadManager& Downloads() { return *mDownloads; }
    WorkflowManager& Workflows() { return *mWorkflows; }
    ApplicationPreferences& Preferences() { return *mPreferences; }

private:
    static bool InstallContent() {
        StorageManager::SetContentLookup(std::make_shared<WorkflowContentLookup>());
        return true;
    }

    // Members are initialised in the order of their declaration. This one exists to run
    // InstallContent before mApp is built, so it must stay above it.
    bool mContent;
    CommsApp mApp;
    ScriptedServer mServer;
    StorageManager* mStorage = nullptr;
    DownloadManager* mDownloads = nullptr;
    WorkflowManager* mWorkflows = nullptr;
    ApplicationPreferences* mPreferences = nullptr;
    EventManager* mEvents = nullptr;
    int mFrame = 0;
};

}  // namespace kelv::testing
