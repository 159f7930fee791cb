/*
 * Makes small media files in memory from a few numbers, with the same bytes for the same input.
 * Pictures are painted pixel by pixel and passed to stb_image_write; silence is one fixed MP3
 * frame repeated. Parameters out of range give an empty string, not an error text, so callers must
 * test for that.
 */
#include "tools/devserver/MediaMaker.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace kelv::devserver {

bool ParseColor(const std::string& text, Rgb& color) {
    if (text.size() != 7 || text[0] != '#') return false;
    uint8_t parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        int value = 0;
        for (int j = 0; j < 2; ++j) {
            const char c = text[1 + i * 2 + j];
            int digit = 0;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                return false;
            // Two hex digits make one byte: "2e" gives 2 * 16 + 14 = 46.
            value = value * 16 + digit;
        }
        parts[i] = static_cast<uint8_t>(value);
    }
    color = {parts[0], parts[1], parts[2]};
    return true;
}

std::string MakePng(int width, int height, Rgb background, Rgb accent) {
    if (width < 1 || height < 1 || width > 1024 || height > 1024) return {};
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
    // Both widths follow the shorter side and are at least 1 pixel: 64 x 64 gets a frame of 4 and
    // a band of 8.
    const int frame = std::max(1, std::min(width, height) / 16);
    const int band = std::max(1, std::min(width, height) / 8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool onFrame = x < frame || y < frame || x >= width - frame || y >= height - frame;
            // The distance to the line from the top left to the bottom right corner, counted in
            // rows.
            const int diagonal = x * height / width - y;
            const bool onBand = std::abs(diagonal) < band;
            const Rgb& c = (onFrame || onBand) ? accent : background;
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
    std::string png;
    // The encoder may deliver its output in several pieces, so the callback appends.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<size_t>(size));
        },
        &png, width, height, 3, pixels.data(), width * 3);
    return png;
}

std::string MakeSilentMp3(double seconds) {
    if (!(seconds >= 0.0) || seconds > 600.0) return {};
    // Rounded up to whole frames: 2 s is 88,200 samples, 76.6 frames, so 77. Zero seconds still
    // gives one.
    const int frames = std::max(1, static_cast<int>(std::ceil(seconds * 44100.0 / kSilentMp3FrameSamples)));
    // Frame header: sync, MPEG-1, Layer III, no CRC | 128 kbit/s, 44.1 kHz, no padding |
    // mono, original. 144 * 128000 / 44100 = 417 bytes a frame. The 17 bytes of mono side
    // information and the main data are all zero: no bits for any granule, i.e. silence.
    std::string frame(kSilentMp3FrameBytes, '\0');
    frame[0] = static_cast<char>(0xFF);
    frame[1] = static_cast<char>(0xFB);
    frame[2] = static_cast<char>(0x90);
    frame[3] = static_cast<char>(0xC4);
    std::string mp3;
    mp3.reserve(static_cast<size_t>(frames) * frame.size());
    for (int i = 0; i < frames; ++i) mp3 += frame;
    return mp3;
}

}  // namespace kelv::devserver
