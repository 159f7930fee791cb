// Feeds bytes to the image decoder as the app does for downloaded and stored pictures: the
// signature picks PNG or JPEG, the structural file check runs, and only then the decoder. A picture
// that decodes must have the size its header states, and a small one must come back unchanged
// through our PNG encoder. A refused file must leave no texture.

#include "platform/render/ImageCodec.h"
#include "platform/render/ImageFileCheck.h"

#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    std::shared_ptr<kelv::Texture> texture;
    const kelv::ImageResult result = kelv::DecodeImage(bytes, texture, "fuzz");
    if (result != kelv::ImageResult::Ok) {
        if (texture) __builtin_trap();
        return 0;
    }
    if (!texture || texture->GetWidth() <= 0 || texture->GetHeight() <= 0) __builtin_trap();
    if (texture->GetPixels().size() !=
        static_cast<size_t>(texture->GetWidth()) * static_cast<size_t>(texture->GetHeight()))
        __builtin_trap();
    // Whatever decoded got past the file check.
    const kelv::ImageFormat format = kelv::DetectImageFormat(bytes);
    const kelv::ImageFileCheck check =
        format == kelv::ImageFormat::Png ? kelv::CheckPngFile(bytes) : kelv::CheckJpegFile(bytes);
    if (format == kelv::ImageFormat::Unknown || check != kelv::ImageFileCheck::Sound) __builtin_trap();

    // Round trip through PNG for small pictures (PNG is lossless, so every pixel must survive).
    if (texture->GetPixels().size() > 64 * 64) return 0;
    std::vector<uint8_t> png;
    if (!kelv::EncodePng(*texture, png)) __builtin_trap();
    std::shared_ptr<kelv::Texture> again;
    if (kelv::DecodeImage(png, again) != kelv::ImageResult::Ok || !again) __builtin_trap();
    if (again->GetWidth() != texture->GetWidth() || again->GetHeight() != texture->GetHeight())
        __builtin_trap();
    const auto a = texture->GetPixels(), b = again->GetPixels();
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i])) __builtin_trap();
    }
    return 0;
}
