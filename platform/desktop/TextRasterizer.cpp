#include "platform/desktop/TextRasterizer.h"

#include "platform/log/Log.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cstring>
#include <vector>

namespace kelv {

namespace {

// No line can show more glyphs than the widest picture has pixels; cutting the bytes first keeps a
// megabyte of text from the server from being measured at all. Four bytes per glyph at most.
constexpr size_t kMaxLineBytes = static_cast<size_t>(Texture::kMaxSide) * 4;

// The first `count` characters of a UTF-8 text (or fewer bytes, never splitting a character).
std::string_view FirstCharacters(std::string_view text, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (seen == count) return text.substr(0, i);
            ++seen;
        }
    }
    return text;
}

std::string_view CutToBytes(std::string_view text, size_t bytes) {
    if (text.size() <= bytes) return text;
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

const char* TextRasterizer::DefaultFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }

std::unique_ptr<TextRasterizer> TextRasterizer::Open(const std::string& fontPath, std::string& error) {
    if (TTF_Init() != 0) {
        error = Format("The font library does not start: {0}", TTF_GetError());
        return nullptr;
    }
    std::unique_ptr<TextRasterizer> rasterizer(new TextRasterizer(fontPath));
    rasterizer->mTtfStarted = true;
    // Opening one size up front tells a missing or damaged font file apart now, not at the first
    // label.
    if (!rasterizer->FontAt(16)) {
        error = Format("The font [{0}] cannot be opened: {1}", fontPath, TTF_GetError());
        return nullptr;
    }
    return rasterizer;
}

TextRasterizer::~TextRasterizer() {
    for (auto& [size, font] : mFonts) TTF_CloseFont(font);
    mFonts.clear();
    if (mTtfStarted) TTF_Quit();
}

TTF_Font* TextRasterizer::FontAt(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    if (auto found = mFonts.find(pixelSize); found != mFonts.end()) return found->second;
    // At 72 dots per inch a point is a pixel.
    TTF_Font* font = TTF_OpenFontDPI(mFontPath.c_str(), pixelSize, 72, 72);
    if (!font) return nullptr;
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    mFonts.emplace(pixelSize, font);
    return font;
}

int TextRasterizer::GetLineHeight(int pixelSize) {
    TTF_Font* font = FontAt(pixelSize);
    return font ? TTF_FontLineSkip(font) : 0;
}

std::shared_ptr<Texture> TextRasterizer::Rasterize(std::string_view line, int pixelSize) {
    line = CutToBytes(line, kMaxLineBytes);
    if (line.empty()) return nullptr;
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    std::string key = std::to_string(pixelSize);
    key += '\x1f';
    key.append(line);
    if (auto found = mLines.find(key); found != mLines.end()) {
        found->second.lastFrame = mFrame;
        return found->second.texture;
    }

    Line entry;
    entry.lastFrame = mFrame;
    if (TTF_Font* font = FontAt(pixelSize)) {
        std::string text(line);
        text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
        int width = 0;
        int height = 0;
        if (!text.empty() && TTF_SizeUTF8(font, text.c_str(), &width, &height) == 0 &&
            width > Texture::kMaxSide) {
            int extent = 0;
            int count = 0;
            if (TTF_MeasureUTF8(font, text.c_str(), Texture::kMaxSide, &extent, &count) == 0) {
                text = std::string(FirstCharacters(text, static_cast<size_t>(std::max(count, 0))));
            }
        }
        if (!text.empty()) entry.texture = Render(text, font);
    }
    if (entry.texture) entry.bytes = entry.texture->GetPixels().size_bytes();
    // A failure is kept too, so it is not tried again every frame.
    mCachedBytes += entry.bytes;
    auto texture = entry.texture;
    mLines.emplace(std::move(key), std::move(entry));
    return texture;
}

std::shared_ptr<Texture> TextRasterizer::Render(const std::string& line, TTF_Font* font) const {
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return nullptr;
    // Glyph surfaces come in the library's own order and with padded rows; converting to bytes in
    // R, G, B, A order leaves only the padding to step over.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!rgba) return nullptr;
    std::shared_ptr<Texture> texture;
    const int width = rgba->w;
    const int height = rgba->h;
    if (Texture::IsSizeAllowed(width, height) && SDL_LockSurface(rgba) == 0) {
        std::vector<Color32> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
        const auto* bytes = static_cast<const uint8_t*>(rgba->pixels);
        for (int y = 0; y < height; ++y) {
            // The surface's first row is the top; a texture's is the bottom.
            const uint8_t* row = bytes + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch);
            std::memcpy(&pixels[static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width)], row,
                        static_cast<size_t>(width) * sizeof(Color32));
        }
        SDL_UnlockSurface(rgba);
        texture = Texture::FromPixels(width, height, std::move(pixels), "Text");
    }
    SDL_FreeSurface(rgba);
    return texture;
}

void TextRasterizer::EndFrame() {
    std::vector<std::pair<uint64_t, const std::string*>> older;
    for (auto it = mLines.begin(); it != mLines.end();) {
        if (mFrame - it->second.lastFrame >= kKeepFrames) {
            mCachedBytes -= it->second.bytes;
            it = mLines.erase(it);
        } else {
            if (it->second.lastFrame != mFrame) older.emplace_back(it->second.lastFrame, &it->first);
            ++it;
        }
    }
    if (mCachedBytes > kMaxCachedBytes) {
        std::sort(older.begin(), older.end());
        std::vector<std::string> drop;
        size_t bytes = mCachedBytes;
        for (const auto& [frame, key] : older) {
            if (bytes <= kMaxCachedBytes) break;
            bytes -= mLines.at(*key).bytes;
            drop.push_back(*key);
        }
        for (const std::string& key : drop) {
            mCachedBytes -= mLines.at(key).bytes;
            mLines.erase(key);
        }
    }
    ++mFrame;
}

}  // namespace kelv
