#pragma once
// TextRasterizer: lines of text turned into pictures with one TrueType font (SDL2_ttf), so that the
// interface renderer can draw them as textured quads tinted with the label's colour.
//
// A line's picture is white, its glyph coverage in the alpha, row 0 at the bottom like every
// Texture. Pictures are kept by (size, line) while they are drawn and dropped some frames after
// their last use, so a label that changes every frame (a clock, a percentage) does not pile up
// pictures. Needs no display: fonts and pictures are CPU work.

#include "platform/render/Texture.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

struct _TTF_Font;

namespace kelv {

class TextRasterizer {
public:
    // Sizes are whole pixels in 1..kMaxPixelSize; the renderer scales larger text up from the
    // largest size.
    static constexpr int kMaxPixelSize = 256;
    // A picture unused for this many frames is dropped.
    static constexpr uint64_t kKeepFrames = 120;
    // Pictures beyond this many bytes in all are dropped at the end of the frame, least recently
    // drawn first (the current frame's stay).
    static constexpr size_t kMaxCachedBytes = size_t{64} << 20;

    // The font the desktop app uses: DejaVu Sans, from Debian's fonts-dejavu-core.
    static const char* DefaultFontPath();

    // Opens the font file; nothing (and `error` says why) when it cannot be read as a font.
    static std::unique_ptr<TextRasterizer> Open(const std::string& fontPath, std::string& error);
    ~TextRasterizer();
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;

    // The distance between two lines' tops, in pixels; 0 when the size cannot be opened.
    int GetLineHeight(int pixelSize);

    // The picture of one line (no line breaks expected; they draw as missing glyphs), cached; valid
    // until EndFrame drops it, and the caller may hold it longer. nullptr for an empty line or a
    // failure. A line wider than the texture limit is cut after the last glyph that fits.
    std::shared_ptr<Texture> Rasterize(std::string_view line, int pixelSize);

    // Ends a frame: drops what has not been drawn lately.
    void EndFrame();

    size_t GetCachedCount() const { return mLines.size(); }
    size_t GetCachedBytes() const { return mCachedBytes; }

private:
    struct Line {
        std::shared_ptr<Texture> texture;
        uint64_t lastFrame = 0;
        size_t bytes = 0;
    };

    explicit TextRasterizer(std::string fontPath) : mFontPath(std::move(fontPath)) {}
    _TTF_Font* FontAt(int pixelSize);
    std::shared_ptr<Texture> Render(const std::string& line, _TTF_Font* font) const;

    std::string mFontPath;
    std::map<int, _TTF_Font*> mFonts;
    std::unordered_map<std::string, Line> mLines;  // key: size, a separator, the line
    size_t mCachedBytes = 0;
    uint64_t mFrame = 0;
    bool mTtfStarted = false;
};

}  // namespace kelv
