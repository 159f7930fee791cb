/*
 * Orders spinner frames by sprite name, with frames that have no sprite placed last.
 */
#include "core/SpinnerSprite.h"

#include <algorithm>
#include <string>

namespace kelv {

namespace {

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int CompareIgnoringCase(const std::string& a, const std::string& b) {
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        // Compared as unsigned so that bytes above 127 sort after ASCII even where char is signed.
        const auto ca = static_cast<unsigned char>(FoldCase(a[i]));
        const auto cb = static_cast<unsigned char>(FoldCase(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    // With an equal common part the shorter name comes first. Digits count as characters, not
    // numbers: "spin10" sorts before "spin2" because '1' is below '2'.
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

int SpinnerSprite::CompareTo(const SpinnerSprite* that) const {
    if (!that) return -1;
    if (!that->mSprite) return mSprite ? -1 : 0;
    if (!mSprite) return 1;
    return CompareIgnoringCase(mSprite->GetName(), that->mSprite->GetName());
}

}  // namespace kelv
