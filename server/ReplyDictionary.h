#pragma once
// A server reply body read as a JSON object, with the two readings the server client makes of it:
// a non-blank text under a key, and the object entries of a list under a key. Anything else a
// hostile or broken reply holds (numbers where texts belong, nulls, arrays, deep nesting) reads as
// missing; nothing here throws.

#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelv {

class ReplyDictionary {
public:
    // Longer bodies and deeper nesting are refused before decoding.
    static constexpr size_t kMaxTextBytes = size_t(16) << 20;
    static constexpr int kMaxDepth = 64;

    // The body as a JSON object; nothing when it is not valid JSON, not an object, too long or too
    // deeply nested.
    static std::optional<ReplyDictionary> Parse(std::string_view body);

    // True only when the key is there and holds a text that is not empty or blank; the text is then
    // in `value`. Otherwise `value` is emptied.
    bool GetString(std::string_view key, std::string& value) const;

    // The entries of the list under the key that are JSON objects, in order (other entries are
    // skipped). True only when at least one was found; otherwise `list` is emptied.
    bool GetObjectList(std::string_view key, std::vector<ReplyDictionary>& list) const;

    bool Contains(std::string_view key) const;

private:
    ReplyDictionary(std::shared_ptr<const nlohmann::json> document, const nlohmann::json* object)
        : mDocument(std::move(document)), mObject(object) {}

    // The whole decoded body; every dictionary of its lists shares it.
    std::shared_ptr<const nlohmann::json> mDocument;
    const nlohmann::json* mObject = nullptr;
};

}  // namespace kelv
