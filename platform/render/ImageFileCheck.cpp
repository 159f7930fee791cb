#include "platform/render/ImageFileCheck.h"

#include "platform/render/Texture.h"

#include <zlib.h>

#include <cstring>

namespace kelv {
namespace {

uint32_t Be32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

bool FitsTexture(uint32_t width, uint32_t height) {
    return width <= static_cast<uint32_t>(Texture::kMaxSide) &&
           height <= static_cast<uint32_t>(Texture::kMaxSide) &&
           Texture::IsSizeAllowed(static_cast<int>(width), static_cast<int>(height));
}

// [SECTION] PNG

// Counts what the image data inflates to, in a fixed scratch buffer, and stops as soon as it
// exceeds what the header's picture can need.
class InflateCounter {
public:
    explicit InflateCounter(uint64_t limit) : mLimit(limit) { mOk = inflateInit(&mStream) == Z_OK; }
    ~InflateCounter() {
        if (mOk) inflateEnd(&mStream);
    }
    InflateCounter(const InflateCounter&) = delete;
    InflateCounter& operator=(const InflateCounter&) = delete;

    ImageFileCheck Feed(const uint8_t* data, uint32_t size) {
        if (!mOk) return ImageFileCheck::Damaged;
        if (mEnded)
            return ImageFileCheck::Sound;  // data after the stream's end is ignored by the decoder too
        mStream.next_in = const_cast<Bytef*>(data);
        mStream.avail_in = size;
        while (mStream.avail_in > 0) {
            mStream.next_out = mScratch;
            mStream.avail_out = sizeof mScratch;
            const int result = inflate(&mStream, Z_NO_FLUSH);
            mInflated += sizeof mScratch - mStream.avail_out;
            if (mInflated > mLimit) return ImageFileCheck::TooLarge;
            if (result == Z_STREAM_END) {
                mEnded = true;
                return ImageFileCheck::Sound;
            }
            if (result != Z_OK && result != Z_BUF_ERROR) return ImageFileCheck::Damaged;
            if (result == Z_BUF_ERROR && mStream.avail_out != 0) break;  // wants more input
        }
        return ImageFileCheck::Sound;
    }

private:
    z_stream mStream{};
    uint64_t mLimit = 0;
    uint64_t mInflated = 0;
    bool mOk = false;
    bool mEnded = false;
    Bytef mScratch[32768];
};

}  // namespace

ImageFileCheck CheckPngFile(std::span<const uint8_t> bytes) {
    const size_t n = bytes.size();
    size_t p = 8;  // past the signature
    if (n < p + 12 + 13 || Be32(&bytes[p]) != 13 || std::memcmp(&bytes[p + 4], "IHDR", 4) != 0)
        return ImageFileCheck::Damaged;
    const uint8_t* header = &bytes[p + 8];
    const uint32_t width = Be32(header), height = Be32(header + 4);
    const uint8_t depth = header[8], colorType = header[9], interlace = header[12];
    if (width == 0 || height == 0) return ImageFileCheck::Damaged;
    if (!FitsTexture(width, height)) return ImageFileCheck::TooLarge;
    int channels = 0;
    switch (colorType) {
        case 0:
            channels = 1;
            break;
        case 2:
            channels = 3;
            break;
        case 3:
            channels = 1;
            break;
        case 4:
            channels = 2;
            break;
        case 6:
            channels = 4;
            break;
        default:
            return ImageFileCheck::Damaged;
    }
    if (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16) return ImageFileCheck::Damaged;
    // Each row is a filter byte and its pixels; interlacing adds at most a filter byte and a
    // partial byte per row for each of its seven passes.
    const uint64_t rowBytes = (uint64_t{width} * channels * depth + 7) / 8;
    const uint64_t limit = uint64_t{height} * (1 + rowBytes) + (interlace ? 14 * uint64_t{height} : 0) + 1024;

    InflateCounter counter(limit);
    while (p + 12 <= n) {
        const uint32_t length = Be32(&bytes[p]);
        if (length > 0x7FFFFFFFu || length > n - p - 12) return ImageFileCheck::Damaged;
        const uint8_t* type = &bytes[p + 4];
        if (std::memcmp(type, "IDAT", 4) == 0) {
            const ImageFileCheck check = counter.Feed(&bytes[p + 8], length);
            if (check != ImageFileCheck::Sound) return check;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            return ImageFileCheck::Sound;
        }
        p += 12 + size_t{length};
    }
    return ImageFileCheck::Damaged;  // no end chunk: cut off
}

// [SECTION] JPEG

namespace {

bool IsFrameMarker(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// A Huffman table segment: each table's code counts must add up to at most 256 and its values
// must lie inside the segment.
bool HuffmanSegmentSound(std::span<const uint8_t> segment) {
    size_t i = 0;
    while (i < segment.size()) {
        if (segment.size() - i < 17) return false;
        const uint8_t q = segment[i];
        if ((q >> 4) > 1 || (q & 15) > 3) return false;
        size_t codes = 0;
        for (size_t k = 1; k <= 16; ++k) codes += segment[i + k];
        if (codes > 256 || segment.size() - i - 17 < codes) return false;
        i += 17 + codes;
    }
    return true;
}

}  // namespace

ImageFileCheck CheckJpegFile(std::span<const uint8_t> bytes) {
    const size_t n = bytes.size();
    size_t p = 2;  // past the start-of-image marker
    bool sawFrame = false;
    for (;;) {
        // The decoder skips padding between segments and fill bytes before a marker; so do we,
        // so that both see the same segments.
        while (p < n && bytes[p] != 0xFF) ++p;
        while (p < n && bytes[p] == 0xFF) ++p;
        if (p >= n) return ImageFileCheck::Damaged;
        const uint8_t marker = bytes[p++];
        if (marker == 0xD9) return sawFrame ? ImageFileCheck::Sound : ImageFileCheck::Damaged;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8))
            return ImageFileCheck::Damaged;

        if (n - p < 2) return ImageFileCheck::Damaged;
        const size_t length = Be16(&bytes[p]);
        if (length < 2 || length > n - p) return ImageFileCheck::Damaged;
        const std::span<const uint8_t> segment = bytes.subspan(p + 2, length - 2);
        if (marker == 0xC4 && !HuffmanSegmentSound(segment)) return ImageFileCheck::Damaged;
        if (IsFrameMarker(marker)) {
            if (segment.size() < 5) return ImageFileCheck::Damaged;
            const uint16_t height = Be16(&segment[1]), width = Be16(&segment[3]);
            if (width == 0 || height == 0) return ImageFileCheck::Damaged;
            if (!FitsTexture(width, height)) return ImageFileCheck::TooLarge;
            sawFrame = true;
        }
        p += length;

        if (marker == 0xDA) {
            // Entropy-coded data runs to the next marker; stuffed zeros and restart markers are
            // part of it.
            for (;;) {
                while (p < n && bytes[p] != 0xFF) ++p;
                size_t q = p;
                while (q < n && bytes[q] == 0xFF) ++q;
                if (q >= n) return ImageFileCheck::Damaged;
                if (bytes[q] == 0x00 || (bytes[q] >= 0xD0 && bytes[q] <= 0xD7)) {
                    p = q + 1;
                    continue;
                }
                p = q - 1;  // the fill byte before the marker
                break;
            }
        }
    }
}

}  // namespace kelv
