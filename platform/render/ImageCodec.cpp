/*
 * Turns PNG and JPEG bytes into textures through stb_image, and textures back into such bytes
 * through stb_image_write. LoadImageFile brings a file into memory and hands it to DecodeImage,
 * which narrows the input in steps: signature, length, file structure, header size, and only then
 * the pixels. Each step ends the call with its own result, so their order decides which result a
 * bad file gets. Both directions turn the rows over, since textures and files disagree on which
 * row comes first.
 */
#include "platform/render/ImageCodec.h"

#include "platform/render/ImageFileCheck.h"

// The stb implementations live in Debian's libstb; only the declarations are included here.
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <system_error>

namespace kelv {
namespace {

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The file formats store the top row first; textures keep the bottom row first.
std::vector<uint8_t> TopRowFirst(const Texture& texture) {
    // The encoders are told four bytes per pixel, so this relies on Color32 being exactly four
    // bytes with no padding.
    const size_t rowBytes = static_cast<size_t>(texture.GetWidth()) * sizeof(Color32);
    const auto* src = reinterpret_cast<const uint8_t*>(texture.GetPixels().data());
    std::vector<uint8_t> rows(rowBytes * static_cast<size_t>(texture.GetHeight()));
    for (int y = 0; y < texture.GetHeight(); ++y) {
        // With a height of 3, output row 0 comes from texture row 2, row 1 from row 1 and row 2
        // from row 0.
        const size_t from = static_cast<size_t>(texture.GetHeight() - 1 - y) * rowBytes;
        std::memcpy(rows.data() + static_cast<size_t>(y) * rowBytes, src + from, rowBytes);
    }
    return rows;
}

// stb hands over the encoded file in pieces, in order, and passes back the vector given as
// context. It only adds to the end, which is why the encoders clear the vector before they start.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* p = static_cast<const uint8_t*>(data);
    if (size > 0) out->insert(out->end(), p, p + size);
}

// "maps/field.png" gives "field.png", a path without a slash is returned whole, and one that ends
// in a slash gives an empty name.
std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The switch has no default, so the compiler can warn when a new result has no name here. A value
// outside the enum falls through to "Unknown".
const char* ImageResultName(ImageResult result) {
    switch (result) {
        case ImageResult::Ok:
            return "Ok";
        case ImageResult::NotFound:
            return "NotFound";
        case ImageResult::Unreadable:
            return "Unreadable";
        case ImageResult::Empty:
            return "Empty";
        case ImageResult::UnsupportedFormat:
            return "UnsupportedFormat";
        case ImageResult::TooLarge:
            return "TooLarge";
        case ImageResult::Damaged:
            return "Damaged";
        case ImageResult::OutOfMemory:
            return "OutOfMemory";
    }
    return "Unknown";
}

ImageFormat DetectImageFormat(std::span<const uint8_t> bytes) {
    // The size is tested first so that the comparison never reads past the end of a short input.
    if (bytes.size() >= sizeof kPngSignature &&
        std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0)
        return ImageFormat::Png;
    // The start-of-image marker is FF D8; the third byte is the FF that opens the next marker.
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF)
        return ImageFormat::Jpeg;
    return ImageFormat::Unknown;
}

ImageResult DecodeImage(std::span<const uint8_t> bytes, std::shared_ptr<Texture>& out, std::string name) {
    out.reset();
    if (bytes.empty()) return ImageResult::Empty;
    // stb would also try BMP, GIF, PSD, TGA and more on anything else; the signature keeps its
    // less travelled decoders away from downloaded bytes.
    const ImageFormat format = DetectImageFormat(bytes);
    if (format == ImageFormat::Unknown) return ImageResult::UnsupportedFormat;
    // stb takes the length as an int, so a larger size could not be passed on by the cast below.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return ImageResult::TooLarge;
    const int length = static_cast<int>(bytes.size());
    // The decoder must not meet a structure it mishandles, nor be asked for a picture above the
    // limits; both are settled from the file's structure before it reads anything.
    const ImageFileCheck check = format == ImageFormat::Png ? CheckPngFile(bytes) : CheckJpegFile(bytes);
    if (check == ImageFileCheck::TooLarge) return ImageResult::TooLarge;
    // Any check result other than Sound stops here, including one added to the enum later.
    if (check != ImageFileCheck::Sound) return ImageResult::Damaged;

    int width = 0, height = 0, channels = 0;
    // This reads the header without decoding pixels. The limits are then tested on the numbers stb
    // itself found, not just on those of the structure check.
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) return ImageResult::Damaged;
    if (!Texture::IsSizeAllowed(width, height)) return ImageResult::TooLarge;

    try {
        int w = 0, h = 0;
        // Rows come top first whatever another caller of stb set for the whole process.
        stbi_set_flip_vertically_on_load_thread(0);
        // The final 4 asks for RGBA whatever the file holds, so a grey or RGB picture still fills
        // whole Color32 values. The file's own channel count lands in channels and is not used
        // afterwards.
        stbi_uc* decoded = stbi_load_from_memory(bytes.data(), length, &w, &h, &channels, 4);
        if (!decoded) return ImageResult::Damaged;
        // Frees the decoder's buffer on every way out, including when allocating the pixel vector
        // below throws.
        std::unique_ptr<stbi_uc, void (*)(void*)> hold(decoded, stbi_image_free);
        // The limits were tested on the header's size, so a decode that reports another size is
        // refused before its rows are copied.
        if (w != width || h != height) return ImageResult::Damaged;

        const size_t rowBytes = static_cast<size_t>(w) * sizeof(Color32);
        std::vector<Color32> pixels(static_cast<size_t>(w) * static_cast<size_t>(h));
        auto* dst = reinterpret_cast<uint8_t*>(pixels.data());
        for (int y = 0; y < h; ++y) {
            std::memcpy(dst + static_cast<size_t>(y) * rowBytes,
                        decoded + static_cast<size_t>(h - 1 - y) * rowBytes, rowBytes);
        }
        out = Texture::FromPixels(w, h, std::move(pixels), std::move(name));
        // FromPixels can hand back null, which is reported as Damaged so that Ok always comes with
        // a texture.
        return out ? ImageResult::Ok : ImageResult::Damaged;
    } catch (const std::bad_alloc&) {
        out.reset();
        return ImageResult::OutOfMemory;
    }
}

ImageResult LoadImageFile(const std::string& path, std::shared_ptr<Texture>& out) {
    out.reset();
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // Any error from the status query counts as NotFound, not just a missing name. The error_code
    // overload reports failures through ec instead of throwing.
    if (ec || !std::filesystem::exists(status)) return ImageResult::NotFound;
    // Folders, pipes and devices stop here. The status follows symbolic links, so a link to a
    // regular file passes.
    if (!std::filesystem::is_regular_file(status)) return ImageResult::Unreadable;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return ImageResult::Unreadable;
    if (size == 0) return ImageResult::Empty;
    // Tested before the buffer is allocated; a file of exactly kMaxImageFileBytes is still read.
    if (size > kMaxImageFileBytes) return ImageResult::TooLarge;

    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return ImageResult::OutOfMemory;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) return ImageResult::Unreadable;
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that shrank while being read is decoded from what was read; the decoder judges it.
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(file.gcount(), 0)));
    // If nothing at all could be read, the empty buffer makes this return Empty.
    return DecodeImage(bytes, out, BaseName(path));
}

bool EncodePng(const Texture& texture, std::vector<uint8_t>& out) {
    out.clear();
    const std::vector<uint8_t> rows = TopRowFirst(texture);
    // The last argument is the distance between rows in bytes: a width of 100 gives 400.
    const int ok = stbi_write_png_to_func(AppendBytes, &out, texture.GetWidth(), texture.GetHeight(), 4,
                                          rows.data(), texture.GetWidth() * 4);
    // The writer may already have appended some pieces when it fails, so they are dropped and the
    // caller gets an empty vector.
    if (!ok) out.clear();
    return ok != 0;
}

bool EncodeJpeg(const Texture& texture, int quality, std::vector<uint8_t>& out) {
    out.clear();
    const std::vector<uint8_t> rows = TopRowFirst(texture);
    // A quality of 0 becomes 1 and 250 becomes 100.
    const int ok = stbi_write_jpg_to_func(AppendBytes, &out, texture.GetWidth(), texture.GetHeight(), 4,
                                          rows.data(), std::clamp(quality, 1, 100));
    if (!ok) out.clear();
    return ok != 0;
}

}  // namespace kelv
