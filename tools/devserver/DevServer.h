#pragma once
// The stand-in server's HTTP side on libmicrohttpd (it reads the body of a GET, which the asset
// location request carries). One thread per connection, so a delayed or hanging route holds only its
// own connection. Binds 127.0.0.1 only. Every request is logged with secrets masked; a journal file,
// when asked for, gets one JSON line per request for tests to read.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/devserver/ControlRules.h"
#include "tools/devserver/FixtureStore.h"
#include "tools/devserver/ServerApi.h"

struct MHD_Daemon;
struct MHD_Connection;

namespace kelv::devserver {

struct DevServerOptions {
    std::string mFixtures;  // folder holding fixtures.json
    int mPort = 0;          // 0: a free port
    bool mHttps = true;
    std::string mCertFile;  // PEM, for https
    std::string mKeyFile;   // PEM, for https
    std::vector<std::string> mRules;
    std::string mControlFile;
    std::string mJournalFile;
};

class DevServer {
public:
    DevServer();
    ~DevServer();

    bool Start(const DevServerOptions& options, std::string& error);
    // Ends hanging and delayed requests, then closes every connection.
    void Stop();

    int Port() const { return mPort; }
    // "https://127.0.0.1:PORT" (or http).
    std::string BaseUrl() const;

    // Waits up to `duration`; false as soon as the server is stopping.
    bool SleepUnlessStopping(std::chrono::milliseconds duration);

    // Called by libmicrohttpd; public only for its C callbacks.
    int OnRequest(MHD_Connection* connection, const char* url, const char* method, const char* uploadData,
                  size_t* uploadSize, void** context);

private:
    void Record(const DevRequest& request, const std::string& outcome, const ControlRule* rule,
                size_t replyBytes);

    FixtureStore mStore;
    std::unique_ptr<ServerApi> mApi;
    ControlRules mRules;
    MHD_Daemon* mDaemon = nullptr;
    int mPort = 0;
    bool mHttps = true;
    std::string mCertPem;
    std::string mKeyPem;

    std::mutex mStopMutex;
    std::condition_variable mStopSignal;
    std::atomic<bool> mStopping{false};

    std::mutex mJournalMutex;
    std::string mJournalFile;
};

}  // namespace kelv::devserver
