/*
 * Turns the text of attributes and elements into floats, integers and booleans, or throws. Each
 * parser trims XML white space, checks the form and demands that the whole text is used up;
 * failures meet in Fail, which adds the quoted text, the name and the node's offset. Element text
 * is gathered by ElementTextView, which copies only when it must.
 */
#include "play/XMLBinding.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace kelv::xmlbind {

namespace {

// Just the four characters XML counts as white space, whatever the locale.
bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimXmlSpace(std::string_view text) {
    while (!text.empty() && IsXmlSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsXmlSpace(text.back())) text.remove_suffix(1);
    return text;
}

// A value quoted into an error text: short and printable, since it comes from a downloaded file.
std::string Quote(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 40)) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    if (text.size() > 40) out += "...";
    return out;
}

// Being noreturn, it lets ParseBool end on a call to it without a return value.
[[noreturn]] void Fail(const char* kind, std::string_view text, const char* name,
                       const pugi::xml_node& node) {
    throw XMLValueException(
        "The value [" + Quote(text) + "] of [" + (name ? name : "") + "] is not a valid " + kind + ".",
        node.offset_debug());
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The XML Schema lexical form of a finite float: sign, digits with an optional point (at least one
// digit in all), and an optional exponent. "INF", "-INF" and "NaN" are not accepted.
bool IsFiniteFloatForm(std::string_view s) {
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // Counts digits on both sides of the point together, so .5 and 5. pass while a lone point
    // fails.
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < s.size() && IsDigit(s[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    // Anything left over is refused, as in 1.5x.
    return i == s.size();
}

}  // namespace

float ParseFloat(std::string_view text, const char* name, const pugi::xml_node& node) {
    std::string_view s = TrimXmlSpace(text);
    // Must come first: from_chars would take inf and nan, and front() below needs a non-empty
    // text.
    if (!IsFiniteFloatForm(s)) Fail("float", text, name, node);
    // from_chars does not accept a leading plus.
    if (s.front() == '+') s.remove_prefix(1);
    float value = 0.f;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // This code covers both too large and too small, so a double tells them apart: 1e39 exceeds
    // the float maximum and is refused, while 1e-50 narrows to 0.
    if (ec == std::errc::result_out_of_range) {
        // Too large is refused; too small becomes zero or a subnormal, as the value's own rounding.
        double wide = 0.0;
        auto [wideEnd, wideEc] = std::from_chars(s.data(), s.data() + s.size(), wide);
        if (wideEc != std::errc() || wideEnd != s.data() + s.size() || !std::isfinite(wide) ||
            std::fabs(wide) > static_cast<double>(std::numeric_limits<float>::max())) {
            Fail("finite float", text, name, node);
        }
        return static_cast<float>(wide);
    }
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        Fail("float", text, name, node);
    return value;
}

int32_t ParseInt32(std::string_view text, const char* name, const pugi::xml_node& node) {
    std::string_view s = TrimXmlSpace(text);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || !(IsDigit(s.front()) || (s.front() == '-' && s.size() > 1 && IsDigit(s[1])))) {
        Fail("32-bit integer", text, name, node);
    }
    int32_t value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars stops at the first character it cannot use, so the end check refuses 12abc and
    // 1.5; 2147483648 fails through ec.
    if (ec != std::errc() || end != s.data() + s.size()) Fail("32-bit integer", text, name, node);
    return value;
}

bool ParseBool(std::string_view text, const char* name, const pugi::xml_node& node) {
    std::string_view s = TrimXmlSpace(text);
    // The comparison is case-sensitive: True is refused.
    if (s == "true" || s == "1") return true;
    if (s == "false" || s == "0") return false;
    Fail("boolean", text, name, node);
}

std::string_view ElementTextView(const pugi::xml_node& node, std::string& scratch) {
    pugi::xml_node first = node.first_child();
    // With a single text child the view can point straight into the document. An empty element
    // fails this test and yields an empty text through scratch.
    if (first && !first.next_sibling() &&
        (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata)) {
        return first.value();
    }
    scratch = ElementText(node);
    return scratch;
}

std::string ElementText(const pugi::xml_node& node) {
    std::string out;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        // Takes direct children only. Text split by a comment is joined, so 12 and 34 around one
        // give 1234.
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) out += child.value();
    }
    return out;
}

// Compares byte for byte, so case and any namespace prefix count; neither pointer may be null.
bool NameEquals(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

}  // namespace kelv::xmlbind
