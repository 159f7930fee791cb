// 100 files of 100 KB from the stand-in server over HTTPS on loopback: through the download queue,
// with the app's frames at 60 Hz, beside `curl --parallel --parallel-max 6` fetching the same
// files. The queue's run also reports its longest frame, which should stay under 4 ms: transfers
// and their TLS handshakes run on the HTTP client's worker thread, and a frame only hands requests
// over and takes finished replies (writing each file through the registry).
//
// The queue starts new fetches only at its reviews, every 0.25 s, so its time is bound by the
// reviews (about 100 / 6 of them) rather than by the transfers; curl starts the next transfer the
// moment one ends and keeps its connections open.

#include "core/AppEnvironment.h"
#include "core/StorageManager.h"
#include "core/URIManager.h"
#include "platform/log/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/scene/Engine.h"
#include "platform/storage/DataFolders.h"
#include "platform/storage/Settings.h"
#include "server/CommunicationManager.h"
#include "server/CommunicationPackagesJSON.h"
#include "server/DownloadManager.h"
#include "server/ReplyDictionary.h"
#include "server/UserState.h"
#include "tools/devserver/DevServerLauncher.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. posix_spawn takes the environment as an argument,
// and curl is given this process's own.
extern char** environ;

namespace {

using namespace kelv;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// These two size the fixtures, the requests and the reported bytes: 100 files of 102,400 bytes
// make 10,240,000 bytes per iteration.
constexpr int kFiles = 100;
constexpr int kFileBytes = 100 * 1024;
constexpr float kFrameSeconds = 1.f / 60.f;

// Both paths are macros set by the build. The certificate, the work folder and the server program
// are under the binary folder; the source folder is used only to find the certificate script.
const std::string kBinary = KELV_BINARY_DIR;
const std::string kSource = KELV_SOURCE_DIR;

// The server, its certificate, a signed-in token and the files' locations, made once.
struct Server {
    std::string mWork = kBinary + "/bench/downloads/work";
    // This is the same file the server presents as its certificate, handed to the sign-in client,
    // the app's settings and curl as the one to trust.
    std::string mCaFile = kBinary + "/devcert/devserver.crt";
    DevServerLauncher mLauncher;
    std::string mToken;
    std::vector<std::string> mLocations;
    storage::Settings mSettings;  // one set for every run: one key derivation per process
    // Empty means the set-up succeeded. Both benchmarks test it first and skip with its text.
    std::string mError;

    // Works in stages that depend on each other: certificate, fixtures, server process, sign-in,
    // then settings and file locations. A failed stage leaves its reason in mError and returns, so
    // the members filled by later stages stay empty.
    Server() {
        // Keeps log lines below Warning out of the timed frames.
        Log::SetMinimumLevel(LogLevel::Warning);
        // An ofstream does not create folders, so this has to come before the fixtures file is
        // written. Folders left from an earlier run are accepted.
        std::filesystem::create_directories(mWork + "/fixtures");
        if (!DevServerLauncher::MakeCertificate(kSource + "/scripts/make-dev-cert", kBinary + "/devcert")) {
            mError = "scripts/make-dev-cert failed";
            return;
        }
        // The name and password must match the sign-in request below. The extra braces round the
        // user make "users" an array holding one object, rather than an object.
        nlohmann::json fixtures = {{"users",
                                    {{{"userID", "1"},
                                      {"username", "bench@example.com"},
                                      {"password", "bench-password-1"},
                                      {"teams", nlohmann::json::array()}}}},
                                   {"configurations", nlohmann::json::array()},
                                   {"teams", nlohmann::json::array()},
                                   {"practicePlans", nlohmann::json::array()},
                                   {"assets", nlohmann::json::array()}};
        // IDs run from 9000 to 9099. The ID, file name and version are spelled out again for the
        // locations below and for the requests in BM_DownloadQueue, so change them together.
        for (int i = 0; i < kFiles; ++i) {
            fixtures["assets"].push_back({{"ID", std::to_string(9000 + i)},
                                          {"name", "Bench file " + std::to_string(i)},
                                          {"type", "image"},
                                          {"fileName", "bench-" + std::to_string(i) + ".png"},
                                          {"version", "20240101000000"},
                                          {"source", {{"generate", "bytes"}, {"size", kFileBytes}}}});
        }
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the server is started.
        std::ofstream(mWork + "/fixtures/fixtures.json", std::ios::trunc) << fixtures.dump(1);

        DevServerLauncher::Options options;
        options.mExecutable = kBinary + "/tools/devserver/devserver";
        options.mFixtures = mWork + "/fixtures";
        options.mCertFile = kBinary + "/devcert/devserver.crt";
        options.mKeyFile = kBinary + "/devcert/devserver.key";
        options.mLogFile = mWork + "/devserver.log";
        if (!mLauncher.Start(options, mError)) return;

        // The sign-in uses a client of its own, because the app's managers do not exist yet at
        // this point.
        HttpClientOptions clientOptions;
        clientOptions.mCaFile = mCaFile;
        HttpClient client(clientOptions);
        HttpRequest login;
        login.mMethod = HttpMethod::Post;
        login.mUrl = mLauncher.ApiUrl() + "/authenticate";
        login.mHeaders = {{"Content-Type", "application/json"}};
        login.mBody = CommunicationPackagesJSON::LoginRequestBody("bench@example.com", "bench-password-1");
        std::optional<HttpResult> result;
        client.Send(login, [&](const HttpRequest&, const HttpResult& r) { result = r; });
        // The callback fills `result` while this loop pumps the client. The deadline ends the wait
        // after 15 seconds if nothing comes.
        const auto deadline = Clock::now() + 15s;
        while (!result && Clock::now() < deadline) {
            client.Pump();
            std::this_thread::sleep_for(1ms);
        }
        // A timeout, a result without a reply, a body that does not parse and a missing token all
        // end in the same message.
        std::optional<ReplyDictionary> reply;
        if (result && result->HasReply()) reply = ReplyDictionary::Parse(result->mBody);
        if (!reply || !reply->GetString("token", mToken)) {
            mError = "the sign-in failed";
            return;
        }
        storage::Settings::MakeFresh(mSettings);
        // Host and port without a scheme. The one string serves as the production host and as the
        // single entry in the token hosts.
        const std::string host = "127.0.0.1:" + std::to_string(mLauncher.Port());
        mSettings.mProductionHost = host;
        mSettings.mTokenHosts = {host};
        mSettings.mCaFile = mCaFile;
        for (int i = 0; i < kFiles; ++i) {
            const std::string id = std::to_string(9000 + i);
            // File 7, for example, ends in /files/9007/bench-7.png?v=20240101000000. The query has
            // already begun here, which is why BM_CurlParallel adds its token with & and not with
            // ?.
            mLocations.push_back(mLauncher.BaseUrl() + "/files/" + id + "/bench-" + std::to_string(i) +
                                 ".png?v=20240101000000");
        }
    }
};

// Built on the first call, by whichever benchmark runs first, and shared afterwards. A failed
// set-up is kept as well and is not tried again.
Server& TheServer() {
    static Server server;
    return server;
}

// One app of its own: a fresh data folder, settings trusting the server, an engine.
struct App {
    std::string mPath;
    std::unique_ptr<Engine> mEngine;

    // The data folder, hosts and settings are put in place before the engine and managers are
    // asked for, so that nothing made here starts with the values of the previous App. The token
    // comes from the shared sign-in, so an iteration does not sign in again.
    explicit App(const Server& server) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kelv-bench-downloads-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and mPath
        // takes the result only when the folder was made.
        if (mkdtemp(pattern.data())) mPath = pattern;
        storage::DataFolders::SetPersistentDataPath(mPath);
        std::string error;
        URIManager::SetHosts("", "", server.mSettings.mProductionHost, error);
        AppEnvironment::SetSettings(server.mSettings);
        CommunicationManager::SetTransportFactory(nullptr);
        mEngine = std::make_unique<Engine>();
        CommunicationManager::Instance();
        StorageManager::Instance();
        DownloadManager::Instance();
        UserState* user = UserState::Instance();
        user->GetCurrentSession()->SetAuthenticationToken(server.mToken);
        user->SetWorkingOnline(true);
        user->SetLoggedIn(true);
    }
    // The engine goes first, while the settings and folder it ran with still exist. remove_all
    // reports through the error code instead of throwing, since an exception leaving a destructor
    // would end the program.
    ~App() {
        mEngine.reset();
        AppEnvironment::Reset();
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
};

// Each iteration gets a new App, whose empty data folder means that no file is already stored.
// Building it and queueing the requests happen with the clock paused; the frames run with it on.
void BM_DownloadQueue(benchmark::State& state) {
    Server& server = TheServer();
    if (!server.mError.empty()) {
        state.SkipWithError(server.mError.c_str());
        return;
    }
    double longestFrameMs = 0;
    double frames = 0;
    double framesOverBudget = 0;
    for (auto _ : state) {
        state.PauseTiming();
        App app(server);
        app.mEngine->Step(kFrameSeconds);  // the managers start
        // The registry file's key is derived once per process (a quarter of a second on purpose);
        // the app does it at start-up when it loads the registry, so it is done here too.
        StorageManager::Instance()->SaveStoredAssetDescriptions();
        int done = 0;
        int failed = 0;
        DownloadManager* downloads = DownloadManager::Instance();
        for (int i = 0; i < kFiles; ++i) {
            int32_t id = 0;
            downloads->AddDownloadRequestUsingAssetURL(
                std::to_string(9000 + i), "", "bench-" + std::to_string(i) + ".png", "image",
                "Bench file " + std::to_string(i), server.mLocations[i], "20240101000000",
                [&](DownloadManager::DownloadStatus status, const CommunicationPackages::AssetPackage&,
                    const std::any&) {
                    // Every ending is counted, good or bad, so the loop below stops even when some
                    // files fail. `failed` then decides whether the run is valid.
                    ++done;
                    if (status != DownloadManager::DownloadStatus::Success) ++failed;
                },
                {}, id);
        }
        state.ResumeTiming();

        // Ends the loop if a callback never comes; the count is checked after it.
        const auto deadline = Clock::now() + 60s;
        auto nextFrame = Clock::now();
        while (done < kFiles && Clock::now() < deadline) {
            const auto started = Clock::now();
            app.mEngine->Step(kFrameSeconds);
            // Measured before the sleep, so a frame's time is the engine step alone.
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            longestFrameMs = std::max(longestFrameMs, ms);
            if (ms >= 4.0) ++framesOverBudget;
            ++frames;
            // The target moves by whole frame lengths from the starting time, so oversleeping once
            // shortens the next wait instead of adding up. When the loop is behind, sleep_until
            // returns at once.
            nextFrame +=
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameSeconds));
            std::this_thread::sleep_until(nextFrame);
        }
        state.PauseTiming();
        if (done < kFiles || failed > 0) {
            state.SkipWithError("not every file arrived");
            // SkipWithError does not leave the loop by itself.
            break;
        }
        state.ResumeTiming();
    }
    // This is the maximum over all iterations, while the two counters after it are averages: 300
    // frames over 3 iterations are reported as 100.
    state.counters["longest_frame_ms"] = longestFrameMs;
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["frames_over_4ms"] =
        benchmark::Counter(framesOverBudget, benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(state.iterations() * int64_t(kFiles) * kFileBytes);
    // Going over the budget prints a line but does not fail the benchmark.
    if (longestFrameMs >= 4.0) {
        std::fprintf(stderr, "bench_downloads: the longest frame took %.2f ms (the budget is 4 ms)\n",
                     longestFrameMs);
    }
}

// The curl program's path, or empty.
std::string FindCurl() {
    const char* path = std::getenv("PATH");
    std::string paths = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= paths.size()) {
        // With no colon left, find gives npos and min turns that into the string's length, so the
        // last entry is read whole. For "/usr/bin:/bin" the entries are 0 to 8 and 9 to 13; start
        // then becomes 14, past the size of 13, and the loop ends.
        const size_t end = std::min(paths.find(':', start), paths.size());
        const std::string candidate = paths.substr(start, end - start) + "/curl";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

// Times the whole curl process, from spawn to exit, so start-up and connection set-up are part of
// each iteration.
void BM_CurlParallel(benchmark::State& state) {
    Server& server = TheServer();
    if (!server.mError.empty()) {
        state.SkipWithError(server.mError.c_str());
        return;
    }
    const std::string curl = FindCurl();
    if (curl.empty()) {
        state.SkipWithError("the curl program is missing: no baseline");
        return;
    }
    // --fail makes an HTTP error status count as a failed transfer, which the exit status check
    // below relies on.
    std::vector<std::string> args = {
        curl, "--silent", "--fail",       "--parallel", "--parallel-max",
        "6",  "--cacert", server.mCaFile, "-H",         "Authorization: " + server.mToken};
    for (const std::string& location : server.mLocations) {
        // One -o covers one URL, so the pair is repeated for each file.
        args.insert(args.end(), {"-o", "/dev/null", location + "&token=" + server.mToken});
    }
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here on. The closing null
    // marks the end of the list for posix_spawn.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = -1;
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        // These redirections apply in the child only; the benchmark's own output is untouched.
        posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        // posix_spawn returns the error number itself, with 0 for success, and does not report
        // through errno.
        const int spawned = posix_spawn(&pid, curl.c_str(), &quiet, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&quiet);
        if (spawned != 0) {
            state.SkipWithError("curl did not start");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // The exit status has a meaning only if the process ended normally, so WIFEXITED is tested
        // first.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("curl failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kFiles) * kFileBytes);
}

// Both benchmarks spend much of their time waiting, on frame sleeps or on a child process, which
// this process's CPU time would not show; hence real time. The iteration counts are fixed instead
// of being chosen by the library.
BENCHMARK(BM_DownloadQueue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CurlParallel)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
