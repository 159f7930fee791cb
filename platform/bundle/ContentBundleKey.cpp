/*
 * Computes where a resident key lies from its value alone, and copies the content-bundle key out
 * of a key block at that place.
 */
#include "platform/bundle/ContentBundleKey.h"

#include <algorithm>

namespace kelv::bundle {

namespace {
constexpr size_t kKeyBlockBytes = 2048;
}

std::optional<ResidentKeySlot> ResidentKeySlotOf(int value) {
    if (value < 0 || value >= kResidentKeyCount) return std::nullopt;
    const auto v = static_cast<size_t>(value);
    if (v < 10) return ResidentKeySlot{8 * v, 8};
    // Value 12 gives 80 + 16 * 2 = 112, so the content-bundle key is bytes 112 to 127.
    if (v < 20) return ResidentKeySlot{80 + 16 * (v - 10), 16};
    return ResidentKeySlot{240 + 32 * (v - 20), 32};
}

std::optional<std::array<uint8_t, 16>> ContentBundleKeyFromKeyBlock(std::span<const uint8_t> keyBlock) {
    if (keyBlock.size() < kKeyBlockBytes) return std::nullopt;
    // The constant is in range, so the optional is never empty here.
    const ResidentKeySlot slot = *ResidentKeySlotOf(kContentBundleResidentKeyValue);
    std::array<uint8_t, 16> key{};
    std::copy_n(keyBlock.begin() + static_cast<std::ptrdiff_t>(slot.offset), key.size(), key.begin());
    return key;
}

}  // namespace kelv::bundle
