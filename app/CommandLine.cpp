/*
 * Turns the argument list into an AppOptions in one pass from left to right, stopping at the first
 * argument it cannot use. Flags with a value take the next argument through one shared lambda. A
 * repeated flag overwrites its earlier value.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>

namespace kelv {

namespace {

// from_chars stops at the first character it cannot use, so comparing ptr with end refuses
// trailing text: "5s" reads as 5 and then fails. It also accepts "inf" and "nan", which the finite
// test turns away.
bool ParseSeconds(const std::string& text, double& out) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    const auto [ptr, ec] = std::from_chars(begin, end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out) && out >= 0.0;
}

}  // namespace

std::string UsageText() {
    return "usage: kelvsports [options]\n"
           "  --headless              null back ends, a fixed step of 1/60 s, as fast as it can\n"
           "  --quit-after SECONDS    quit after this much app time\n"
           "  --data-dir DIR          the persistent data folder\n"
           "  --resources-dir DIR     the read-only resources folder\n"
           "  --settings FILE         the settings file\n"
           "  --log-file FILE         also write the log to this file\n"
           "  --help                  this text\n";
}

std::optional<AppOptions> ParseCommandLine(const std::vector<std::string>& arguments, std::string& error) {
    AppOptions options;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& flag = arguments[i];
        auto value = [&](std::string& into) {
            // Only an absent or empty argument counts as missing; one that begins with dashes is
            // taken as the value.
            if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
                error = "missing value for " + flag;
                return false;
            }
            // Advancing i here keeps the loop from reading the value as a flag.
            into = arguments[++i];
            return true;
        };
        if (flag == "--headless") {
            options.headless = true;
        } else if (flag == "--help" || flag == "-h") {
            // Parsing goes on after this, so a bad flag later in the line still fails.
            options.help = true;
        } else if (flag == "--quit-after") {
            std::string text;
            double seconds = 0.0;
            if (!value(text)) return std::nullopt;
            if (!ParseSeconds(text, seconds)) {
                error = "--quit-after needs a number of seconds, 0 or more";
                return std::nullopt;
            }
            options.quitAfter = seconds;
        } else if (flag == "--data-dir") {
            if (!value(options.dataDir)) return std::nullopt;
        } else if (flag == "--resources-dir") {
            if (!value(options.resourcesDir)) return std::nullopt;
        } else if (flag == "--settings") {
            if (!value(options.settingsFile)) return std::nullopt;
        } else if (flag == "--log-file") {
            if (!value(options.logFile)) return std::nullopt;
        } else {
            error = "unknown option " + flag;
            return std::nullopt;
        }
    }
    return options;
}

}  // namespace kelv
