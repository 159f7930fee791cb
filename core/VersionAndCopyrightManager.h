#pragma once
// The app's version numbers and the version and notice texts made from them. Every text is built
// once, on first use, and never changes; a returned reference stays valid for the whole run.

#include <string>

namespace kelv {

class VersionAndCopyrightManager {
public:
    VersionAndCopyrightManager() = delete;

    static constexpr int VersionMajor = 2;
    static constexpr int VersionMinor = 15;
    static constexpr int VersionRevision = 2;
    static constexpr int VersionBuild = 256;

    // The server interface version this build was made against (read by nothing).
    static constexpr int VersionServerMajor = 2;
    static constexpr int VersionServerMinor = 13;

    // Numbers in decimal without leading zeros.
    static const std::string& VersionShortDot();             // "2.15" (the web view's user agent)
    static const std::string& VersionFullDot();              // "2.15.2" (version readouts)
    static const std::string& VersionFullDotWithBuild();     // "2.15.2(256)"
    static const std::string& VersionShortLetter();          // "V2M15"
    static const std::string& VersionFullLetter();           // "V2M15R2"
    static const std::string& VersionFullLetterWithBuild();  // "V2M15R2B256"
    static const std::string& VersionServerFullDot();        // "2.13"
    static const std::string& VersionName();                 // empty

    // Notice lines: the short one (splash, sign-in), the full one (play-back bars) and the full one
    // with the reserved-rights sentence (about screen).
    static const std::string& CopyrightShort();
    static const std::string& CopyrightFull();
    static const std::string& CopyrightFullWithReservedRights();
};

}  // namespace kelv
