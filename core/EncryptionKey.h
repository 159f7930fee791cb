#pragma once
// One key or initialisation vector as bytes, with its recorded length and a description. The
// bytes are overwritten when the record lets go of them, so key material does not linger in
// freed memory. Nothing here logs or prints the bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelv {

class EncryptionKey {
public:
    using Bytes = std::vector<uint8_t>;

    // No bytes, length 0, empty description.
    EncryptionKey();
    // The description and a copy of the bytes.
    EncryptionKey(const EncryptionKey& copyFrom);
    EncryptionKey& operator=(const EncryptionKey& copyFrom);
    EncryptionKey(EncryptionKey&& other) noexcept;
    EncryptionKey& operator=(EncryptionKey&& other) noexcept;
    ~EncryptionKey();

    // SetKey(bytes, lengthInBytes) with the description.
    EncryptionKey(std::span<const uint8_t> bytes, int32_t lengthInBytes, std::string_view description);
    // SetKey(byteArray, offset, lengthInBytes) with the description.
    EncryptionKey(std::span<const uint8_t> byteArray, int32_t offset, int32_t lengthInBytes,
                  std::string_view description);

    const std::string& GetDescription() const { return mDescription; }
    void SetDescription(std::string_view description) { mDescription = std::string(description); }
    // The key's bytes, or nullptr when there are none. Valid until the key is next changed.
    const Bytes* GetKey() const { return mKey ? &*mKey : nullptr; }
    int32_t GetLengthInBytes() const { return mKeyLengthInBytes; }
    // Changes only the recorded length, never the bytes.
    void SetLengthInBytes(int32_t lengthInBytes) { mKeyLengthInBytes = lengthInBytes; }

    // Clears the key; then, when bytes are given and the length is above 0, keeps a copy of the
    // first lengthInBytes bytes. A source shorter than the length leaves the key cleared.
    void SetKey(std::span<const uint8_t> bytes, int32_t lengthInBytes);
    // Clears the key; then, when the length is above 0, keeps a copy of lengthInBytes bytes from
    // offset on. A range outside the source leaves the key cleared.
    void SetKey(std::span<const uint8_t> byteArray, int32_t offset, int32_t lengthInBytes);
    // The description, then the matching SetKey.
    void Set(std::span<const uint8_t> bytes, int32_t lengthInBytes, std::string_view description);
    void Set(std::span<const uint8_t> byteArray, int32_t offset, int32_t lengthInBytes,
             std::string_view description);

    // No bytes, length 0, empty description.
    void Clear();
    // No bytes, length 0; the description stays.
    void CommonConstructor();

private:
    void WipeKey();

    std::string mDescription;
    std::optional<Bytes> mKey;
    int32_t mKeyLengthInBytes = 0;
};

}  // namespace kelv
