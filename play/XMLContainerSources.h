#pragma once
// Where the document loaders get what lies outside the play layer: the local-storage key for the
// encrypted loaders and the built-in text resources for LoadFromAssetBundle. The app wires both at
// start-up (the key from the key table, the resources from the content layer); until then the
// encrypted loaders without an explicit key fail with UnableToDescryptData and LoadFromAssetBundle
// finds nothing. Set on the main thread before any load; reads are safe from any thread.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace kelv {

class XMLContainerSources {
public:
    XMLContainerSources() = delete;

    // Fills the 16 bytes of the local-storage key (also used as the IV); false when there is none.
    using KeySource = std::function<bool(std::array<uint8_t, 16>& key)>;
    // Fills the text of the built-in resource at that path; false when there is none.
    using TextResourceSource = std::function<bool(const std::string& path, std::string& text)>;

    static void SetLocalStorageKeySource(KeySource source);
    static void SetTextResourceSource(TextResourceSource source);

    // The caller wipes the key after use (crypto::SecureZero).
    static bool GetLocalStorageKey(std::array<uint8_t, 16>& key);
    static bool LoadTextResource(const std::string& path, std::string& text);
};

}  // namespace kelv
