// devserver: the maker's server interface on loopback, from fixture data, for the app's demo and
// for tests. See README.md beside this file for the options, the fixture format and the rules.

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "platform/log/Log.h"
#include "tools/devserver/DevServer.h"

namespace {

// Turns the command line into DevServerOptions, runs one DevServer and parks the main thread until
// a stop signal arrives. Options are checked first, then logging is set up, then the stop signals
// are blocked, and after that Start runs. SIGINT, SIGTERM and, with --watch-stdin, the end of
// stdin lead to the same sigwait and the same Stop. Exit status 2 means a bad command line or log
// file, 1 a server that did not start, 0 help or a normal stop.
const char* const kUsage =
    "usage: devserver --fixtures DIR [--port N] (--cert FILE --key FILE | --http)\n"
    "                 [--rule \"METHOD PATH ACTION...\"]... [--control FILE] [--journal FILE]\n"
    "                 [--log FILE] [--quiet] [--watch-stdin]\n"
    "Binds 127.0.0.1 only. The first line on stdout is the port (useful with --port 0).\n";

// strtol must reach the end of the text, so "8080x" is refused because it stops at the x. A number
// too large for long comes back clamped and fails the range check, so the cast to int loses
// nothing. On failure port keeps its old value.
bool ParsePort(const char* text, int& port) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (!end || *end != '\0' || value < 0 || value > 65535) return false;
    port = static_cast<int>(value);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kelv;
    devserver::DevServerOptions options;
    bool plainHttp = false;
    bool quiet = false;
    bool watchStdin = false;
    std::string logFile;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i onto the value, so the loop's own ++i then lands on the next option.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "devserver: %s needs a value\n%s", arg.c_str(), kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--fixtures")
            options.mFixtures = value();
        else if (arg == "--port") {
            if (!ParsePort(value(), options.mPort)) {
                std::fprintf(stderr, "devserver: --port needs a number from 0 to 65535\n");
                return 2;
            }
        } else if (arg == "--cert")
            options.mCertFile = value();
        else if (arg == "--key")
            options.mKeyFile = value();
        else if (arg == "--http")
            plainHttp = true;
        else if (arg == "--rule")
            options.mRules.push_back(value());
        else if (arg == "--control")
            options.mControlFile = value();
        else if (arg == "--journal")
            options.mJournalFile = value();
        else if (arg == "--log")
            logFile = value();
        else if (arg == "--quiet")
            quiet = true;
        else if (arg == "--watch-stdin")
            watchStdin = true;
        else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "devserver: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }
    if (options.mFixtures.empty()) {
        std::fprintf(stderr, "devserver: --fixtures is required\n%s", kUsage);
        return 2;
    }
    options.mHttps = !plainHttp;
    if (options.mHttps && (options.mCertFile.empty() || options.mKeyFile.empty())) {
        std::fprintf(stderr,
                     "devserver: https needs --cert and --key (or --http for plain loopback tests)\n");
        return 2;
    }

    // Silences the log's stderr output; the messages this function prints with fprintf still
    // appear.
    if (quiet) Log::SetStderrEnabled(false);
    if (!logFile.empty() && !Log::AddFileSink(logFile)) {
        std::fprintf(stderr, "devserver: the log file %s cannot be opened\n", logFile.c_str());
        return 2;
    }

    // Signals are taken by sigwait below, never by the connection threads started from here on.
    std::signal(SIGPIPE, SIG_IGN);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A new thread inherits the mask of the one that creates it, so this must come before Start. A
    // signal that arrives before sigwait is reached stays pending instead of ending the process.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    devserver::DevServer server;
    std::string error;
    if (!server.Start(options, error)) {
        std::fprintf(stderr, "devserver: %s\n", error.c_str());
        return 1;
    }
    // With --port 0 the number is known only after Start. Stdout to a pipe is normally buffered,
    // so without the flush a waiting parent would not see the port.
    std::printf("%d\n", server.Port());
    std::fflush(stdout);
    Log::Info(Format("devserver: serving {0}/app/kelvapi from {1}", server.BaseUrl(), options.mFixtures));

    if (watchStdin) {
        // The parent holds our stdin open; when it goes away (ends or crashes), so do we.
        std::thread([] {
            char buffer[256];
            while (read(STDIN_FILENO, buffer, sizeof(buffer)) > 0) {
            }
            // SIGTERM is blocked in this thread too, so it stays pending for the process until
            // sigwait in main takes it, and the normal Stop follows.
            kill(getpid(), SIGTERM);
        }).detach();
    }

    int received = 0;
    sigwait(&stopSignals, &received);
    Log::Info("devserver: stopping");
    server.Stop();
    return 0;
}
