/*
 * Turns an address into a WebMessage by splitting the raw text at its delimiters first and
 * percent-decoding each part afterwards, so an escaped delimiter such as %26 stays data.
 * DecodePart serves the command, the path, names and values alike, and one part it rejects refuses
 * the whole message. The result is built in a local and moved out at the end, so a refusal leaves
 * the caller's message empty.
 */
#include "platform/web/WebMessage.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace kelv {

namespace {

// Gives -1 for a character that is no hex digit; DecodePart must test for that before it shifts
// and combines the two values.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

char ToLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<uint8_t>(text[i]);
        if (b0 < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t cp = 0;
        // The smallest code point that needs this length. C0 80 decodes to 0, below 0x80, and is
        // refused as overlong.
        uint32_t minimum = 0;
        if ((b0 & 0xE0) == 0xC0) {
            length = 2, cp = b0 & 0x1F, minimum = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            length = 3, cp = b0 & 0x0F, minimum = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            length = 4, cp = b0 & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        // Tested before the continuation bytes are read, so a sequence cut off at the end cannot
        // index past the text.
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto b = static_cast<uint8_t>(text[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (b & 0x3F);
        }
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

bool HasControlCharacter(std::string_view text) {
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20
        // without this cast.
        const auto b = static_cast<uint8_t>(c);
        if (b < 0x20 || b == 0x7F) return true;
    }
    return false;
}

// Percent-decodes one part; nothing for a broken escape or a decoded text that is not clean UTF-8.
std::optional<std::string> DecodePart(std::string_view part) {
    std::string out;
    out.reserve(part.size());
    for (size_t i = 0; i < part.size(); ++i) {
        if (part[i] != '%') {
            out += part[i];
            continue;
        }
        // An escape needs two characters after the percent sign: "%4" has size 2 and is refused at
        // i = 0, while "%41" has size 3 and gives "A".
        if (i + 2 >= part.size()) return std::nullopt;
        const int high = HexValue(part[i + 1]);
        const int low = HexValue(part[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>((high << 4) | low);
        i += 2;
    }
    // Checked after decoding, because one UTF-8 character may be spread over several escapes and a
    // control character may arrive as %0A.
    if (HasControlCharacter(out) || !IsValidUtf8(out)) return std::nullopt;
    return out;
}

}  // namespace

std::string WebMessage::GetArgument(std::string_view name) const {
    const auto found = mArguments.find(std::string(name));
    return found == mArguments.end() ? std::string() : found->second;
}

bool WebMessage::HasArgument(std::string_view name) const {
    return mArguments.find(std::string(name)) != mArguments.end();
}

bool IsWebMessageAddress(std::string_view address, std::string_view scheme) {
    // The size test comes first, so the index of the colon is within the address.
    if (scheme.empty() || address.size() <= scheme.size() || address[scheme.size()] != ':') return false;
    for (size_t i = 0; i < scheme.size(); ++i) {
        if (ToLower(address[i]) != ToLower(scheme[i])) return false;
    }
    return true;
}

WebMessageParse ParseWebMessage(std::string_view address, std::string_view scheme, WebMessage& out) {
    out = WebMessage{};
    if (!IsWebMessageAddress(address, scheme)) return WebMessageParse::NotMessage;
    if (address.size() > kMaxWebMessageBytes) return WebMessageParse::Malformed;

    std::string_view rest = address.substr(scheme.size() + 1);
    if (rest.substr(0, 2) != "//") return WebMessageParse::Malformed;
    rest.remove_prefix(2);
    // The fragment goes before the query is looked for, so a "?" after "#" starts no query.
    // Without a "#", find gives npos and substr keeps everything.
    rest = rest.substr(0, rest.find('#'));

    const size_t queryStart = rest.find('?');
    const std::string_view query =
        queryStart == std::string_view::npos ? std::string_view() : rest.substr(queryStart + 1);
    // The path is looked for only here, so a slash in the query does not count: "open/a?b=/c"
    // gives command "open", path "/a" and query "b=/c".
    const std::string_view beforeQuery = rest.substr(0, queryStart);
    const size_t pathStart = beforeQuery.find('/');
    const std::string_view command = beforeQuery.substr(0, pathStart);
    const std::string_view path =
        pathStart == std::string_view::npos ? std::string_view() : beforeQuery.substr(pathStart);

    WebMessage message;
    auto decodedCommand = DecodePart(command);
    auto decodedPath = DecodePart(path);
    if (!decodedCommand || decodedCommand->empty() || !decodedPath) return WebMessageParse::Malformed;
    message.mCommand = std::move(*decodedCommand);
    message.mPath = std::move(*decodedPath);

    size_t pairs = 0;
    size_t start = 0;
    while (start < query.size()) {
        // For the last pair find gives npos, which min turns into the query's size; start then
        // passes the end and the loop stops.
        const size_t end = std::min(query.find('&', start), query.size());
        const std::string_view pair = query.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) continue;
        // Counted before names are read, so repeated and nameless pairs use up the limit too;
        // empty pairs do not.
        if (++pairs > kMaxWebMessageArguments) return WebMessageParse::Malformed;
        const size_t equals = pair.find('=');
        // Only the first "=" splits, so "a=b=c" has the value "b=c". Without one, the whole pair
        // is the name.
        auto name = DecodePart(pair.substr(0, equals));
        auto value =
            DecodePart(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
        if (!name || !value) return WebMessageParse::Malformed;
        if (name->empty()) continue;
        message.mArguments.emplace(std::move(*name), std::move(*value));  // keeps the first
    }
    out = std::move(message);
    return WebMessageParse::Message;
}

}  // namespace kelv
