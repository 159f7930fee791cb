#pragma once
// The app's command line.

#include <optional>
#include <string>
#include <vector>

namespace kelv {

struct AppOptions {
    bool headless = false;            // null back ends, fixed step, as fast as it can
    std::optional<double> quitAfter;  // seconds of app time, then the normal quit sequence
    std::string dataDir;              // overrides the persistent data folder
    std::string resourcesDir;         // overrides the read-only resources folder
    std::string settingsFile;         // the settings file to read first
    std::string logFile;              // the log also goes here
    bool help = false;
};

// Parses the arguments after the program name. On an unknown flag, a missing value or a bad
// number, answers nothing and fills `error`.
std::optional<AppOptions> ParseCommandLine(const std::vector<std::string>& arguments, std::string& error);

// The usage text, one flag per line.
std::string UsageText();

}  // namespace kelv
