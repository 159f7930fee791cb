/*
 * Runs the server program with a pipe on its stdin and another on its stdout, and turns the first
 * line it prints into a port for the URL methods. Start launches the child and waits for that
 * line; Stop closes the stdin pipe, ends the process and collects its exit status. The process id,
 * the pipe and the port are plain members without a lock, so one thread should drive an instance.
 */
#pragma once
// Starts `devserver` as a child process for tests, on a free port, and stops it again. The child
// watches its stdin: when the test process ends in any way, the pipe closes and the server goes too,
// so no test leaves a server behind. Header-only, so any test program can use it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program. It passes the test's own environment on to the
// child.
extern char** environ;

namespace kelv {

// Owns one child process and the pipe to it. Copying is disabled because two copies would both
// signal and reap the same process.
class DevServerLauncher {
public:
    // Empty control, journal and log paths leave their arguments out. The certificate and key are
    // passed only for https, and port 0 lets the server choose.
    struct Options {
        std::string mExecutable;  // the devserver program
        std::string mFixtures;    // folder with fixtures.json
        bool mHttps = true;
        std::string mCertFile;
        std::string mKeyFile;
        std::vector<std::string> mRules;
        std::string mControlFile;
        std::string mJournalFile;
        std::string mLogFile;
        int mPort = 0;
    };

    DevServerLauncher() = default;
    DevServerLauncher(const DevServerLauncher&) = delete;
    DevServerLauncher& operator=(const DevServerLauncher&) = delete;
    ~DevServerLauncher() { Stop(); }

    // Starts the server and waits (up to 15 s) for the port it prints first. On failure, error says why.
    bool Start(const Options& options, std::string& error) {
        // A second Start first ends the child of the previous one, so its process and pipe are not
        // lost.
        Stop();
        std::vector<std::string> args = {
            options.mExecutable,           "--fixtures",    options.mFixtures, "--port",
            std::to_string(options.mPort), "--watch-stdin", "--quiet"};
        if (options.mHttps) {
            args.insert(args.end(), {"--cert", options.mCertFile, "--key", options.mKeyFile});
        } else {
            args.push_back("--http");
        }
        for (const std::string& rule : options.mRules) args.insert(args.end(), {"--rule", rule});
        if (!options.mControlFile.empty()) args.insert(args.end(), {"--control", options.mControlFile});
        if (!options.mJournalFile.empty()) args.insert(args.end(), {"--journal", options.mJournalFile});
        if (!options.mLogFile.empty()) args.insert(args.end(), {"--log", options.mLogFile});

        int out[2] = {-1, -1};
        int in[2] = {-1, -1};
        // Close-on-exec keeps these ends out of other programs the test starts. A stray copy of
        // the stdin write end would hold the pipe open after the test is gone. The dup2 actions
        // below give the child copies without that flag.
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0) {
            error = "pipe failed";
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<char*> argv;
        // The pointers refer to the strings in args, which must not change until the spawn is
        // done. The list has to end with a null pointer.
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // Returns the error number directly instead of setting errno. The path is used as given,
        // without a search through PATH.
        const int spawned =
            posix_spawn(&mPid, options.mExecutable.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent gives up the child's ends. If it kept out[1], a child that died early would
        // never show as end of stream, and the loop below would wait for its full time.
        close(in[0]);
        close(out[1]);
        mStdin = in[1];
        if (spawned != 0) {
            close(out[0]);
            mPid = -1;
            error = "cannot start " + options.mExecutable;
            return false;
        }

        std::string line;
        // One limit for the whole wait, not for each read: the remaining time is worked out anew
        // in each pass, as the line may arrive in pieces. The steady clock is not moved by changes
        // to the system time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (line.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd wait{out[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
            char buffer[64];
            const ssize_t got = read(out[0], buffer, sizeof(buffer));
            // Zero means that the child closed its stdout, usually by exiting, so there is no
            // point in waiting for the deadline.
            if (got <= 0) break;
            line.append(buffer, static_cast<size_t>(got));
        }
        close(out[0]);
        mPort = 0;
        // Reads leading digits only: "8443" and a line break give 8, 84, 844, 8443. Empty or other
        // output leaves 0, which counts as a failed start.
        for (char c : line) {
            if (c < '0' || c > '9') break;
            mPort = mPort * 10 + (c - '0');
        }
        if (mPort <= 0) {
            // The message is built before Stop, which also resets the port and clears away a child
            // that still runs.
            error = "devserver did not start (see its log); it printed [" + line + "]";
            Stop();
            return false;
        }
        mHttps = options.mHttps;
        return true;
    }

    // Can be called at any time, also twice or without a child, because each step checks its
    // member and resets it.
    void Stop() {
        if (mStdin >= 0) {
            close(mStdin);
            mStdin = -1;
        }
        if (mPid > 0) {
            kill(mPid, SIGTERM);
            int status = 0;
            // waitpid with WNOHANG returns 0 while the child still runs. 100 rounds of 50 ms give
            // it about 5 seconds to end on SIGTERM.
            for (int i = 0; i < 100 && waitpid(mPid, &status, WNOHANG) == 0; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            // If the loop has already reaped the child, this call returns -1 and SIGKILL is
            // skipped, so no signal goes to an id that may belong to another process by now. After
            // a kill, the blocking wait keeps a zombie from staying behind.
            if (waitpid(mPid, &status, WNOHANG) == 0) {
                kill(mPid, SIGKILL);
                waitpid(mPid, &status, 0);
            }
            mPid = -1;
        }
        mPort = 0;
    }

    // True from a successful Start until Stop. The process itself is not asked, so a child that
    // ended on its own still counts.
    bool IsRunning() const { return mPid > 0; }
    int Port() const { return mPort; }
    // "https://127.0.0.1:PORT" or "http://127.0.0.1:PORT".
    std::string BaseUrl() const {
        return std::string(mHttps ? "https" : "http") + "://127.0.0.1:" + std::to_string(mPort);
    }
    std::string ApiUrl() const { return BaseUrl() + "/app/kelvapi"; }

    // Runs scripts/make-dev-cert into `folder` (idempotent); true when the pair is there afterwards.
    static bool MakeCertificate(const std::string& script, const std::string& folder) {
        // argv needs writable character pointers, hence the copies of the const arguments.
        std::string scriptArg = script;
        std::string folderArg = folder;
        char* argv[] = {scriptArg.data(), folderArg.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Only stdout is silenced; error output from the script still reaches the test's own
        // stderr.
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, script.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return false;
        int status = 0;
        // The exit code means something only after a normal exit, so WIFEXITED is tested first. A
        // script ended by a signal counts as failed.
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
        return access((folder + "/devserver.crt").c_str(), R_OK) == 0 &&
               access((folder + "/devserver.key").c_str(), R_OK) == 0;
    }

private:
    pid_t mPid = -1;
    // Write end of the child's stdin, held open as long as the server should live; -1 when there
    // is none.
    int mStdin = -1;
    int mPort = 0;
    bool mHttps = true;
};

}  // namespace kelv
