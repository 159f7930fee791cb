#include "play/EntityReading.h"

namespace kelv::entityread {

bool Require(std::string* error, const char* record, const std::optional<std::string>& name,
             std::initializer_list<std::pair<bool, const char*>> children) {
    for (const auto& [present, child] : children) {
        if (present) continue;
        if (error) {
            // The name comes from a downloaded document: short, and no control characters in a log line.
            std::string shown = name ? name->substr(0, 60) : std::string();
            for (char& c : shown) {
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
            }
            *error = std::string(record) + " [" + shown + "] has no " + child + " element";
        }
        return false;
    }
    return true;
}

}  // namespace kelv::entityread
