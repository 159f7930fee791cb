/*
 * Stores pixels row by row in one vector and refuses bad sizes, counts and positions by returning
 * null, false or transparent black. Both factories test the size before they build a texture, and
 * the size then stays fixed. Each successful write adds one to the revision, which is how a copy
 * elsewhere learns that it is out of date.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <cmath>

namespace kelv {
namespace {

// Rounds to the nearest step: 0.5 gives 127.5 and so 128.
uint8_t ChannelToByte(float v) {
    if (!(v > 0.f)) return 0;  // also NaN
    if (v >= 1.f) return 255;
    return static_cast<uint8_t>(std::lround(v * 255.f));
}

}  // namespace

Color32 Color32::FromColor(const Color& c) {
    return Color32(ChannelToByte(c.r), ChannelToByte(c.g), ChannelToByte(c.b), ChannelToByte(c.a));
}

// The side test comes first and keeps the product small. 4096 x 4096 is exactly 64 MiB and passes;
// 8192 x 8192 passes the side test but needs 256 MiB and is refused.
bool Texture::IsSizeAllowed(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
    return static_cast<size_t>(width) * static_cast<size_t>(height) * sizeof(Color32) <= kMaxPixelBytes;
}

std::shared_ptr<Texture> Texture::Create(int width, int height, std::string name) {
    if (!IsSizeAllowed(width, height)) return nullptr;
    std::vector<Color32> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    return std::shared_ptr<Texture>(new Texture(width, height, std::move(pixels), std::move(name)));
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<Color32> pixels,
                                             std::string name) {
    if (!IsSizeAllowed(width, height)) return nullptr;
    if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return nullptr;
    return std::shared_ptr<Texture>(new Texture(width, height, std::move(pixels), std::move(name)));
}

Texture::Texture(int width, int height, std::vector<Color32> pixels, std::string name)
    : mName(std::move(name)), mWidth(width), mHeight(height), mPixels(std::move(pixels)) {}

Color32 Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return Color32(0, 0, 0, 0);
    // Rows follow one another from the bottom: with a width of 4, pixel (1, 2) is at 2 * 4 + 1 =
    // 9.
    return mPixels[static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)];
}

bool Texture::SetPixel(int x, int y, Color32 color) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return false;
    mPixels[static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)] = color;
    ++mRevision;
    return true;
}

void Texture::Fill(Color32 color) {
    std::fill(mPixels.begin(), mPixels.end(), color);
    ++mRevision;
}

bool Texture::SetPixels(std::span<const Color32> pixels) {
    if (pixels.size() != mPixels.size()) return false;
    // Copies into the existing buffer, so spans from GetPixels stay valid and show the new pixels.
    std::copy(pixels.begin(), pixels.end(), mPixels.begin());
    ++mRevision;
    return true;
}

}  // namespace kelv
