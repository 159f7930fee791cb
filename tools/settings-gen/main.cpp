// settings-gen: writes a settings file with fresh random secrets (the key block, the local-file
// password and the state-file key), mode 0600. The build runs it for its own settings file; an
// existing file is kept unless --force is given, so rebuilding never changes the keys (files and
// bundles written under them stay readable).
//
//   settings-gen OUTPUT [--production-host H] [--development-host H] [--test-host H]
//                       [--ca-file FILE] [--force]

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/storage/Files.h"
#include "platform/storage/Settings.h"

using namespace kelv::storage;

namespace {

constexpr const char* kUsage =
    "usage: settings-gen OUTPUT [--production-host H] [--development-host H] [--test-host H]\n"
    "                           [--ca-file FILE] [--force]\n";

// Names the problem ahead of the full option list and returns the exit status 2, so a caller can
// write "return Usage(...)" in one step.
int Usage(const char* problem) {
    std::fprintf(stderr, "settings-gen: %s\n%s", problem, kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string output;
    Settings settings;
    settings.mProductionHost = "127.0.0.1:8443";
    bool force = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument as the option's value and moves the shared index past it, so the
        // loop does not read the value again as an argument. When nothing follows, the index stays
        // put and the false ends in the usage error after the chain.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        bool ok = true;
        if (arg == "--production-host") {
            ok = value(settings.mProductionHost);
        } else if (arg == "--development-host") {
            ok = value(settings.mDevelopmentHost);
        } else if (arg == "--test-host") {
            ok = value(settings.mTestHost);
        } else if (arg == "--ca-file") {
            ok = value(settings.mCaFile);
        } else if (arg == "--force") {
            force = true;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            // The emptiness test has to come before arg[0]. Only the first plain argument becomes
            // the output; a second one, or an unlisted option, falls through to the error.
            return 0;
        } else if (!arg.empty() && arg[0] != '-' && output.empty()) {
            output = arg;
        } else {
            return Usage("unknown argument");
        }
        if (!ok) return Usage("an option is missing its value");
    }
    if (output.empty()) return Usage("no output file");
    // An empty host means "not set" and passes; the production host has a default, so it is empty
    // only when given as "".
    for (const std::string* host :
         {&settings.mProductionHost, &settings.mDevelopmentHost, &settings.mTestHost}) {
        if (!host->empty() && !IsValidHostAndPort(*host))
            return Usage("a host must be \"host\" or \"host:port\"");
    }
    if (!settings.mCaFile.empty() && settings.mCaFile.front() != '/')
        return Usage("--ca-file must be an absolute path");

    // The checks above come first, so a bad option is reported even when the file would be kept. A
    // kept file is not touched at all: hosts given on this run do not reach it, and the status is
    // still 0.
    if (Files::Exists(output) && !force) {
        std::printf("settings-gen: keeping %s\n", output.c_str());
        return 0;
    }
    Settings fresh;
    // Runs before any folder or file is created, so a failure here leaves the disk as it was.
    if (!Settings::MakeFresh(fresh)) {
        std::fprintf(stderr, "settings-gen: the random source failed\n");
        return 1;
    }
    // The options were gathered in a separate object; these four are copied over the fresh one
    // after its secrets are made.
    fresh.mProductionHost = settings.mProductionHost;
    fresh.mDevelopmentHost = settings.mDevelopmentHost;
    fresh.mTestHost = settings.mTestHost;
    fresh.mCaFile = settings.mCaFile;
    for (const std::string* host : {&fresh.mProductionHost, &fresh.mDevelopmentHost, &fresh.mTestHost}) {
        if (!host->empty()) fresh.mTokenHosts.push_back(*host);
    }

    const FileStatus folder = Files::CreateFolders(Files::FolderOf(output), 0755);
    // A folder failure is passed on as the result without trying the write, so the single check
    // below reports whichever step failed.
    const FileStatus written = folder ? fresh.Write(output) : folder;
    if (!written) {
        std::fprintf(stderr, "settings-gen: %s\n", written.error.c_str());
        return 1;
    }
    std::printf("settings-gen: wrote %s with fresh keys\n", output.c_str());
    return 0;
}
