/*
 * Owns one buffer of key bytes and zeroes it before releasing or replacing it. The filling
 * constructors and both Set overloads end in the SetKey that takes an offset, which clears the old
 * key and then stores a copy only if the requested range is valid. Assignment and destruction wipe
 * through the same helper.
 */
#include "core/EncryptionKey.h"

#include "platform/crypto/Crypto.h"

#include <utility>

namespace kelv {

EncryptionKey::EncryptionKey() = default;

EncryptionKey::EncryptionKey(const EncryptionKey& copyFrom)
    : mDescription(copyFrom.mDescription),
      mKey(copyFrom.mKey),
      mKeyLengthInBytes(copyFrom.mKeyLengthInBytes) {}

EncryptionKey& EncryptionKey::operator=(const EncryptionKey& copyFrom) {
    // Without this test, self-assignment would wipe the very bytes it is about to copy.
    if (this == &copyFrom) return *this;
    // Zeroes the old bytes first, since plain vector assignment could free or shorten the old
    // buffer with key bytes still in it.
    WipeKey();
    mDescription = copyFrom.mDescription;
    mKey = copyFrom.mKey;
    mKeyLengthInBytes = copyFrom.mKeyLengthInBytes;
    return *this;
}

EncryptionKey::EncryptionKey(EncryptionKey&& other) noexcept
    : mDescription(std::move(other.mDescription)),
      mKey(std::move(other.mKey)),
      mKeyLengthInBytes(other.mKeyLengthInBytes) {
    // A moved-from optional still counts as holding a value, so without the reset GetKey would
    // return an empty vector instead of nullptr.
    other.mKey.reset();
    other.mKeyLengthInBytes = 0;
}

EncryptionKey& EncryptionKey::operator=(EncryptionKey&& other) noexcept {
    if (this == &other) return *this;
    WipeKey();
    mDescription = std::move(other.mDescription);
    mKey = std::move(other.mKey);
    mKeyLengthInBytes = other.mKeyLengthInBytes;
    other.mKey.reset();
    other.mKeyLengthInBytes = 0;
    return *this;
}

EncryptionKey::~EncryptionKey() { WipeKey(); }

EncryptionKey::EncryptionKey(std::span<const uint8_t> bytes, int32_t lengthInBytes,
                             std::string_view description) {
    Set(bytes, lengthInBytes, description);
}

EncryptionKey::EncryptionKey(std::span<const uint8_t> byteArray, int32_t offset, int32_t lengthInBytes,
                             std::string_view description) {
    Set(byteArray, offset, lengthInBytes, description);
}

void EncryptionKey::SetKey(std::span<const uint8_t> bytes, int32_t lengthInBytes) {
    SetKey(bytes, 0, lengthInBytes);
}

void EncryptionKey::SetKey(std::span<const uint8_t> byteArray, int32_t offset, int32_t lengthInBytes) {
    // Runs before the checks, so rejected input leaves no key rather than the previous one. The
    // source must not be a view of this record's own bytes, which are wiped here.
    CommonConstructor();
    if (lengthInBytes <= 0 || offset < 0 || byteArray.data() == nullptr) return;
    const auto start = static_cast<size_t>(offset);
    const auto length = static_cast<size_t>(lengthInBytes);
    // The first test keeps the subtraction from wrapping. With 20 bytes, offset 8 and length 16,
    // only 12 remain and the key stays cleared.
    if (start > byteArray.size() || length > byteArray.size() - start) return;
    const auto part = byteArray.subspan(start, length);
    mKey.emplace(part.begin(), part.end());
    mKeyLengthInBytes = lengthInBytes;
}

void EncryptionKey::Set(std::span<const uint8_t> bytes, int32_t lengthInBytes, std::string_view description) {
    SetDescription(description);
    SetKey(bytes, lengthInBytes);
}

void EncryptionKey::Set(std::span<const uint8_t> byteArray, int32_t offset, int32_t lengthInBytes,
                        std::string_view description) {
    SetDescription(description);
    SetKey(byteArray, offset, lengthInBytes);
}

void EncryptionKey::Clear() {
    CommonConstructor();
    mDescription.clear();
}

void EncryptionKey::CommonConstructor() {
    WipeKey();
    mKeyLengthInBytes = 0;
}

void EncryptionKey::WipeKey() {
    // Must precede the reset, which frees the memory.
    if (mKey) crypto::SecureZero(*mKey);
    mKey.reset();
}

}  // namespace kelv
