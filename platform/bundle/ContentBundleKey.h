#pragma once
// Where the resident keys lie in the settings' 2,048-byte key block, and the content-bundle key
// taken from it. The block holds the 30 resident keys back to back in the order of their values:
// ten 8-byte keys from offset 0, ten 16-byte keys from offset 80, ten 32-byte keys from offset 240
// (560 bytes in all; the rest of the block is unused). The key table and the bundle packer both cut
// keys here, so a bundle the build encrypts is one the app can decrypt.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kelv::bundle {

struct ResidentKeySlot {
    size_t offset = 0;
    size_t length = 0;
};

inline constexpr int kResidentKeyCount = 30;
// The content-bundle key: resident value 12 (identifier 0xFF00000C), 16 bytes.
inline constexpr int kContentBundleResidentKeyValue = 12;

// The slot of resident key `value` (0 to 29), or none for any other value.
std::optional<ResidentKeySlot> ResidentKeySlotOf(int value);

// The content-bundle key cut from a key block; none when the block is shorter than 2,048 bytes.
std::optional<std::array<uint8_t, 16>> ContentBundleKeyFromKeyBlock(std::span<const uint8_t> keyBlock);

}  // namespace kelv::bundle
