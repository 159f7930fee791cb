/*
 * Estimates a label's width without a font, from the character count of its longest line.
 */
#include "platform/ui/Text.h"

#include <algorithm>

namespace kelv {

size_t Text::CountCharacters(std::string_view text) {
    // Every byte that is not a continuation byte starts a character.
    return static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

float Text::GetPreferredWidth() const {
    size_t longest = 0;
    std::string_view rest = mText;
    while (true) {
        const size_t end = rest.find('\n');
        // The last line is measured before the loop ends, since substr with npos takes the rest.
        // "ab\nabcd" at size 14 gives 4 * 14 * 0.5 = 28.
        longest = std::max(longest, CountCharacters(rest.substr(0, end)));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return static_cast<float>(longest) * mFontSize * kAdvancePerFontSize;
}

}  // namespace kelv
