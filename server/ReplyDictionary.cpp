/*
 * Turns a reply body into a read-only view of a JSON object. Parse checks size and nesting,
 * decodes the text once, and GetObjectList then hands out further views into the same decoded tree
 * instead of copies.
 */
#include "server/ReplyDictionary.h"

#include <nlohmann/json.hpp>

#include "core/VString.h"

namespace kelv {

namespace {

// Counts bracket depth outside of strings, so a body of a million "[" is refused before any
// decoding (the decoded tree would be that deep too).
bool NestingWithin(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) {
                // The character after a backslash is passed over, so in "a\"[" the inner quote
                // does not end the string and the bracket is not counted.
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if (c == ']' || c == '}') {
            // Pairing is not checked: a stray closer can take the depth below zero, and the parse
            // then rejects the text.
            --depth;
        }
    }
    return true;
}

}  // namespace

std::optional<ReplyDictionary> ReplyDictionary::Parse(std::string_view body) {
    if (body.size() > kMaxTextBytes || !NestingWithin(body, kMaxDepth)) return std::nullopt;
    // The last argument turns exceptions off; bad JSON comes back as a discarded value, tested
    // next.
    auto document = std::make_shared<nlohmann::json>(nlohmann::json::parse(body, nullptr, false));
    if (document->is_discarded() || !document->is_object()) return std::nullopt;
    // Taken before the move, which empties document; the tree itself stays where it is.
    const nlohmann::json* object = document.get();
    return ReplyDictionary(std::move(document), object);
}

bool ReplyDictionary::GetString(std::string_view key, std::string& value) const {
    value.clear();
    if (!mObject || VString::IsBlank(key)) return false;
    auto it = mObject->find(key);
    if (it == mObject->end() || !it->is_string()) return false;
    const std::string& text = it->get_ref<const std::string&>();
    if (VString::IsBlank(text)) return false;
    value = text;
    return true;
}

bool ReplyDictionary::GetObjectList(std::string_view key, std::vector<ReplyDictionary>& list) const {
    list.clear();
    if (!mObject || VString::IsBlank(key)) return false;
    auto it = mObject->find(key);
    if (it == mObject->end() || !it->is_array()) return false;
    for (const nlohmann::json& entry : *it) {
        // The entry's address stays valid because the new view shares ownership of the whole tree,
        // even after this one is gone. From [1, {}, null] one view results.
        if (entry.is_object()) list.push_back(ReplyDictionary(mDocument, &entry));
    }
    return !list.empty();
}

bool ReplyDictionary::Contains(std::string_view key) const {
    // True for a null or a number too, where GetString gives false.
    return mObject && mObject->find(key) != mObject->end();
}

}  // namespace kelv
