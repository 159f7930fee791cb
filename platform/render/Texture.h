#pragma once
// A texture with its pixels kept on the CPU: 8-bit RGBA, row 0 at the bottom (the screen's origin
// is bottom left, and screen captures and the scratchpad index pixels that way). Everything that
// reads or paints pixels works on this copy; a render back end uploads it when Revision() moves.

#include "platform/math/Math.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kelv {

// One pixel, 8 bits per channel, laid out R, G, B, A in memory.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
    // Channels clamped to 0..1, then rounded to the nearest of the 256 steps.
    static Color32 FromColor(const Color& c);
    Color ToColor() const { return Color::FromBytes(r, g, b, a); }
    bool operator==(const Color32&) const = default;
};
static_assert(sizeof(Color32) == 4, "pixels are handed to the codecs as packed RGBA bytes");

class Texture {
public:
    // [SECTION] Size limits
    // Refused before anything is allocated: a picture from the server or the disk may claim any
    // size in its header, and a 60000 x 60000 claim must not cost 14 GB.
    static constexpr int kMaxSide = 8192;
    static constexpr size_t kMaxPixelBytes = size_t{64} << 20;
    // True for 1..kMaxSide on each side and at most kMaxPixelBytes of RGBA pixels.
    static bool IsSizeAllowed(int width, int height);

    // [SECTION] Construction
    // A texture of transparent black pixels; nothing when the size is refused.
    static std::shared_ptr<Texture> Create(int width, int height, std::string name = {});
    // A texture that takes the given rows (bottom row first); nothing when the size is refused or
    // the count is not width x height.
    static std::shared_ptr<Texture> FromPixels(int width, int height, std::vector<Color32> pixels,
                                               std::string name = {});

    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // [SECTION] Properties
    const std::string& GetName() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    // Moves on every change of the pixels, so an uploaded copy knows when it is stale.
    uint64_t GetRevision() const { return mRevision; }

    // [SECTION] Pixels
    // Transparent black for a point outside the texture.
    Color32 GetPixel(int x, int y) const;
    // False, and nothing changes, for a point outside the texture.
    bool SetPixel(int x, int y, Color32 color);
    void Fill(Color32 color);
    // All pixels, bottom row first; valid until the texture is destroyed (the size never changes).
    std::span<const Color32> GetPixels() const { return mPixels; }
    // Replaces every pixel; false, and nothing changes, when the count is not width x height.
    bool SetPixels(std::span<const Color32> pixels);

private:
    Texture(int width, int height, std::vector<Color32> pixels, std::string name);

    std::string mName;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<Color32> mPixels;
    uint64_t mRevision = 0;
};

}  // namespace kelv
