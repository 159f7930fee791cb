/*
 * Holds two process-wide callbacks behind one mutex. Setters replace a callback under the lock;
 * getters copy it under the lock and call the copy afterwards, so a slow source holds up nobody
 * and may itself call this class without deadlock.
 */
#include "play/XMLContainerSources.h"

#include <mutex>

namespace kelv {

namespace {

std::mutex gMutex;
XMLContainerSources::KeySource gKeySource;
XMLContainerSources::TextResourceSource gTextSource;

}  // namespace

void XMLContainerSources::SetLocalStorageKeySource(KeySource source) {
    std::lock_guard lock(gMutex);
    gKeySource = std::move(source);
}

void XMLContainerSources::SetTextResourceSource(TextResourceSource source) {
    std::lock_guard lock(gMutex);
    gTextSource = std::move(source);
}

bool XMLContainerSources::GetLocalStorageKey(std::array<uint8_t, 16>& key) {
    KeySource source;
    {
        std::lock_guard lock(gMutex);
        source = gKeySource;
    }
    // An unset std::function tests false, so the result is false and `key` stays untouched.
    return source && source(key);
}

bool XMLContainerSources::LoadTextResource(const std::string& path, std::string& text) {
    TextResourceSource source;
    {
        std::lock_guard lock(gMutex);
        source = gTextSource;
    }
    return source && source(path, text);
}

}  // namespace kelv
