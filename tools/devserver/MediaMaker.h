#pragma once
// Asset files the stand-in server makes itself, so the fixture folder holds no binary files:
// pictures drawn in code and encoded as PNG, and MP3 narration made of silent frames (valid MPEG-1
// Layer III frames whose side information says "no spectral data", which every decoder plays as
// silence; no encoder is needed).

#include <cstdint>
#include <string>

namespace kelv::devserver {

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
};

// "#rrggbb" to a colour; false for anything else.
bool ParseColor(const std::string& text, Rgb& color);

// A width x height picture: the background colour, a diagonal band and a frame in the accent colour.
// Empty when the size is outside 1..1024.
std::string MakePng(int width, int height, Rgb background, Rgb accent);

// About `seconds` of silence at 44.1 kHz, mono, 128 kbit/s (whole 1,152-sample frames, at least one).
// Empty for a length outside 0..600 s.
std::string MakeSilentMp3(double seconds);

// Bytes per frame and samples per frame of MakeSilentMp3, for tests that check a decoder's count.
constexpr int kSilentMp3FrameBytes = 417;
constexpr int kSilentMp3FrameSamples = 1152;

}  // namespace kelv::devserver
