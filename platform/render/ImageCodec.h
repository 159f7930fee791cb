#pragma once
// Image files to textures and back: PNG and JPEG in, PNG and JPEG out. Pictures come from the
// server and the disk, so every input is treated as hostile: only the PNG and JPEG decoders are
// ever reached, the size in the header is checked against the texture limits before any pixel is
// allocated, and a damaged or cut-off file gives a result, never a crash or a partial picture.

#include "platform/render/Texture.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kelv {

enum class ImageResult {
    Ok = 0,
    NotFound,           // no such file
    Unreadable,         // the file exists but could not be read
    Empty,              // no bytes at all
    UnsupportedFormat,  // neither PNG nor JPEG
    TooLarge,           // the header claims more than the texture limits allow (nothing allocated)
    Damaged,            // the header or the pixel data is corrupt or cut off
    OutOfMemory,
};

const char* ImageResultName(ImageResult result);

enum class ImageFormat { Unknown = 0, Png, Jpeg };

// Judged by the file's signature alone.
ImageFormat DetectImageFormat(std::span<const uint8_t> bytes);

// Image files larger than this are not read at all.
inline constexpr size_t kMaxImageFileBytes = size_t{128} << 20;

// Decodes a PNG or JPEG into a new texture (row 0 at the bottom) with the given name. On any
// result but Ok, `out` is left empty.
ImageResult DecodeImage(std::span<const uint8_t> bytes, std::shared_ptr<Texture>& out, std::string name = {});

// Reads and decodes a whole file; the texture is named after the file, without its folder.
ImageResult LoadImageFile(const std::string& path, std::shared_ptr<Texture>& out);

// Encodes the texture (top row first, as the file formats store it). False when the encoder fails.
bool EncodePng(const Texture& texture, std::vector<uint8_t>& out);
// Quality 1..100 (clamped); JPEG has no alpha, so it is dropped.
bool EncodeJpeg(const Texture& texture, int quality, std::vector<uint8_t>& out);

}  // namespace kelv
