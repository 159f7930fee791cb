#include "core/VersionAndCopyrightManager.h"

namespace kelv {

namespace {

std::string Num(int v) { return std::to_string(v); }

constexpr const char* kCopyrightPrefix = "Copyright";
constexpr const char* kCopyrightShort = "\xC2\xA9 2016-2026 KELV Sports";

}  // namespace

using V = VersionAndCopyrightManager;

const std::string& V::VersionShortDot() {
    static const std::string text = Num(VersionMajor) + "." + Num(VersionMinor);
    return text;
}

const std::string& V::VersionFullDot() {
    static const std::string text = VersionShortDot() + "." + Num(VersionRevision);
    return text;
}

const std::string& V::VersionFullDotWithBuild() {
    static const std::string text = VersionFullDot() + "(" + Num(VersionBuild) + ")";
    return text;
}

const std::string& V::VersionShortLetter() {
    static const std::string text = "V" + Num(VersionMajor) + "M" + Num(VersionMinor);
    return text;
}

const std::string& V::VersionFullLetter() {
    static const std::string text = VersionShortLetter() + "R" + Num(VersionRevision);
    return text;
}

const std::string& V::VersionFullLetterWithBuild() {
    static const std::string text = VersionFullLetter() + "B" + Num(VersionBuild);
    return text;
}

const std::string& V::VersionServerFullDot() {
    static const std::string text = Num(VersionServerMajor) + "." + Num(VersionServerMinor);
    return text;
}

const std::string& V::VersionName() {
    static const std::string text;
    return text;
}

const std::string& V::CopyrightShort() {
    static const std::string text = kCopyrightShort;
    return text;
}

const std::string& V::CopyrightFull() {
    static const std::string text = std::string(kCopyrightPrefix) + " " + CopyrightShort();
    return text;
}

const std::string& V::CopyrightFullWithReservedRights() {
    static const std::string text = CopyrightFull() + ".  All rights reserved.";
    return text;
}

}  // namespace kelv
