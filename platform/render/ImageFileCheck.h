#pragma once
// Structural checks of PNG and JPEG files, run before the decoder reads a byte of them.
//
// The decoder as Debian ships it (stb_image) trusts fields that a hostile file sets: a JPEG
// Huffman table with more than 256 codes writes past its tables (heap corruption), a PNG chunk
// length makes it reserve up to 2 GB before reading, and a small compressed PNG may inflate to
// gigabytes. These checks refuse such files, and any file whose claimed picture exceeds the texture
// limits, without allocating anything in proportion to what the file claims.

#include <cstdint>
#include <span>

namespace kelv {

enum class ImageFileCheck {
    Sound = 0,  // nothing here stops the decoder from reading it
    Damaged,    // cut off, or a structure the decoder must not see
    TooLarge,   // the picture, or the PNG's inflated data, exceeds the texture limits
};

// The bytes must start with the PNG signature.
ImageFileCheck CheckPngFile(std::span<const uint8_t> bytes);
// The bytes must start with a JPEG start-of-image marker.
ImageFileCheck CheckJpegFile(std::span<const uint8_t> bytes);

}  // namespace kelv
