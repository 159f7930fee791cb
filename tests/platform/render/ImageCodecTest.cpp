/*
 * Checks that pictures encoded to PNG and JPEG decode back with their size, orientation and
 * colours, and that damaged, foreign, oversized or inconsistent input gives a specific ImageResult
 * and a null texture. The helpers build small textures, encode them, and then forge or patch
 * chosen fields of the bytes. Forged PNGs keep correct checksums, so a refusal comes from the
 * intended defect and not from a checksum mismatch. The last tests write bytes into a temporary
 * folder and load them by path.
 */
#include "platform/render/ImageCodec.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kelv {
namespace {

using Bytes = std::vector<uint8_t>;

// A small picture whose every pixel differs, alpha included, so a flip or a channel swap shows.
std::shared_ptr<Texture> Gradient(int width, int height) {
    auto texture = Texture::Create(width, height, "gradient");
    // The casts wrap for larger pictures: at x = 7 red is 280, stored as 24, which still differs
    // from the red of columns 0 to 6.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            texture->SetPixel(
                x, y, Color32(uint8_t(x * 40), uint8_t(y * 60), uint8_t(200 - x - y), uint8_t(255 - x * y)));
    return texture;
}

// Top half red, bottom half blue: blocks big enough to survive JPEG's loss.
std::shared_ptr<Texture> RedOverBlue(int size) {
    auto texture = Texture::Create(size, size);
    // Row 0 is the bottom of a texture, so for size 16 rows 8 to 15 are red and rows 0 to 7 blue.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            texture->SetPixel(x, y, y >= size / 2 ? Color32(255, 0, 0) : Color32(0, 0, 255));
    return texture;
}

// Uses EXPECT rather than ASSERT because a fatal googletest assertion can only stand in a function
// returning void; after a failure the test goes on with whatever was written.
Bytes Png(const Texture& texture) {
    Bytes out;
    EXPECT_TRUE(EncodePng(texture, out));
    return out;
}

Bytes Jpeg(const Texture& texture) {
    Bytes out;
    EXPECT_TRUE(EncodeJpeg(texture, 90, out));
    return out;
}

// Writes the most significant byte first, as PNG does: 60000 becomes 00 00 EA 60. The caller must
// provide four writable bytes at p.
void PutBigEndian32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}

// Appends length, type, data and checksum. The announced length is separate from the real data
// size so that a test can make the two disagree.
void AppendChunk(Bytes& png, const char* type, const Bytes& data, uint32_t announcedLength) {
    const size_t start = png.size();
    png.resize(start + 8);
    PutBigEndian32(&png[start], announcedLength);
    std::memcpy(&png[start + 4], type, 4);
    png.insert(png.end(), data.begin(), data.end());
    png.resize(png.size() + 4);
    // A PNG checksum covers the type and the data but not the length, so it stays correct even
    // when the announced length is false. The position is taken by index after the insert, because
    // growing the vector may move its storage.
    PutBigEndian32(&png[png.size() - 4], uint32_t(crc32(0, &png[start + 4], uInt(4 + data.size()))));
}

// An 8-bit RGBA PNG of the given size around the given compressed image data.
Bytes PngAround(uint32_t width, uint32_t height, const Bytes& idat, uint32_t announcedIdatLength) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header(13, 0);
    PutBigEndian32(&header[0], width);
    PutBigEndian32(&header[4], height);
    // Bit depth 8 and colour type 6, which is RGBA. The three bytes left at zero select the
    // standard compression and filtering and no interlacing.
    header[8] = 8, header[9] = 6;
    AppendChunk(png, "IHDR", header, 13);
    AppendChunk(png, "IDAT", idat, announcedIdatLength);
    AppendChunk(png, "IEND", {}, 0);
    return png;
}

Bytes Deflate(const Bytes& raw) {
    // compress2 reads size as the room available and overwrites it with the bytes used, so the
    // buffer starts at the worst case and is trimmed afterwards.
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    EXPECT_EQ(compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9), Z_OK);
    out.resize(size);
    return out;
}

// A real PNG whose header claims another size, with a correct checksum, so only the size is wrong.
Bytes PngClaiming(uint32_t width, uint32_t height) {
    Bytes png = Png(*Gradient(2, 2));
    // Signature (8), IHDR length (4) and type (4), then width and height.
    PutBigEndian32(&png[16], width);
    PutBigEndian32(&png[20], height);
    // The checksum runs over the 4 type bytes and 13 header bytes, offsets 12 to 28, and is stored
    // right after them at 29. It must be computed after both sizes are patched.
    PutBigEndian32(&png[29], uint32_t(crc32(0, &png[12], 17)));
    return png;
}

// A real JPEG whose frame header claims another size.
Bytes JpegClaiming(uint16_t width, uint16_t height) {
    Bytes jpeg = Jpeg(*RedOverBlue(16));
    // Starts behind the two-byte start-of-image marker. The bound keeps i + 8, the last byte
    // patched, inside the data. JPEG has no checksum over the header, so nothing else needs
    // updating.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // start of frame: length, precision, height, width
            jpeg[i + 5] = uint8_t(height >> 8), jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8), jpeg[i + 8] = uint8_t(width);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header in the encoded JPEG";
    return jpeg;
}

TEST(ImageCodec, APngRoundTripKeepsEveryPixelAndTheBottomRowFirst) {
    auto source = Gradient(5, 3);
    const Bytes png = Png(*source);
    ASSERT_EQ(DetectImageFormat(png), ImageFormat::Png);

    std::shared_ptr<Texture> decoded;
    ASSERT_EQ(DecodeImage(png, decoded, "back"), ImageResult::Ok);
    ASSERT_EQ(decoded->GetWidth(), 5);
    ASSERT_EQ(decoded->GetHeight(), 3);
    EXPECT_EQ(decoded->GetName(), "back");
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(decoded->GetPixel(x, y), source->GetPixel(x, y)) << x << "," << y;

    // The file itself stores the top row first, as every other program expects.
    int w = 0, h = 0, n = 0;
    stbi_uc* raw = stbi_load_from_memory(png.data(), int(png.size()), &w, &h, &n, 4);
    ASSERT_NE(raw, nullptr);
    const Color32 fileFirst(raw[0], raw[1], raw[2], raw[3]);
    stbi_image_free(raw);
    // Row 0 of the file equals texture row 2, the top one of three, so the encoder flips on
    // writing and the decoder flips back.
    EXPECT_EQ(fileFirst, source->GetPixel(0, 2));
}

TEST(ImageCodec, AJpegRoundTripKeepsTheColoursCloseAndTheOrientation) {
    const Bytes jpeg = Jpeg(*RedOverBlue(16));
    ASSERT_EQ(DetectImageFormat(jpeg), ImageFormat::Jpeg);

    std::shared_ptr<Texture> decoded;
    ASSERT_EQ(DecodeImage(jpeg, decoded), ImageResult::Ok);
    ASSERT_EQ(decoded->GetWidth(), 16);
    // Both samples lie well away from the seam between rows 7 and 8, where compression may blend
    // the two colours.
    const Color32 top = decoded->GetPixel(4, 12), bottom = decoded->GetPixel(4, 3);
    EXPECT_GT(top.r, 230);
    EXPECT_LT(top.b, 25);
    EXPECT_GT(bottom.b, 230);
    EXPECT_LT(bottom.r, 25);
    EXPECT_EQ(top.a, 255);
}

TEST(ImageCodec, DamagedTruncatedAndForeignFilesAreRefused) {
    const Bytes png = Png(*Gradient(8, 8));
    const Bytes jpeg = Jpeg(*RedOverBlue(32));
    struct Case {
        const char* what;
        Bytes bytes;
        ImageResult expected;
    };
    // The cuts follow the PNG layout: 8 signature bytes plus a 25-byte header chunk make 33, and
    // an empty end chunk takes 12. The last 2 bytes of a JPEG are its end marker.
    const Case cases[] = {
        {"no bytes", {}, ImageResult::Empty},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, ImageResult::UnsupportedFormat},
        {"a GIF", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0}, ImageResult::UnsupportedFormat},
        {"a BMP", Bytes{'B', 'M', 0x3A, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0}, ImageResult::UnsupportedFormat},
        {"a PNG signature only", Bytes(png.begin(), png.begin() + 8), ImageResult::Damaged},
        {"a PNG header without data", Bytes(png.begin(), png.begin() + 33), ImageResult::Damaged},
        {"half a PNG", Bytes(png.begin(), png.begin() + png.size() / 2), ImageResult::Damaged},
        {"a PNG cut before its end chunk", Bytes(png.begin(), png.end() - 12), ImageResult::Damaged},
        {"half a JPEG", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2), ImageResult::Damaged},
        {"a JPEG without its end marker", Bytes(jpeg.begin(), jpeg.end() - 2), ImageResult::Damaged},
        {"a JPEG start marker only", Bytes{0xFF, 0xD8, 0xFF}, ImageResult::Damaged},
    };
    for (const Case& c : cases) {
        // Starts with a real texture so that the null check below proves a failed decode clears
        // the output.
        std::shared_ptr<Texture> out = Texture::Create(1, 1);
        EXPECT_EQ(DecodeImage(c.bytes, out), c.expected) << c.what;
        EXPECT_EQ(out, nullptr) << c.what;
    }
}

TEST(ImageCodec, AHeaderClaimingMoreThanTheLimitsIsRefusedBeforeDecoding) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // 4096 x 4097 is 16,781,312 pixels, 4096 more than the largest square accepted below. TooLarge
    // instead of Damaged shows that the claimed size is judged first, since the pixel data behind
    // these headers does not fit it either.
    const Case cases[] = {
        {"PNG 60000 x 60000", PngClaiming(60000, 60000)},
        {"PNG wider than the side limit", PngClaiming(Texture::kMaxSide + 1, 1)},
        {"PNG one row over the pixel limit", PngClaiming(4096, 4097)},
        {"PNG width beyond 32 bits signed", PngClaiming(0x80000001u, 1)},
        {"JPEG 65535 x 65535", JpegClaiming(65535, 65535)},
        {"JPEG wider than the side limit", JpegClaiming(Texture::kMaxSide + 1, 8)},
    };
    for (const Case& c : cases) {
        std::shared_ptr<Texture> out;
        EXPECT_EQ(DecodeImage(c.bytes, out), ImageResult::TooLarge) << c.what;
        EXPECT_EQ(out, nullptr) << c.what;
    }
    // Right at the limit the header is accepted and the missing pixel data is what fails.
    std::shared_ptr<Texture> out;
    EXPECT_EQ(DecodeImage(PngClaiming(4096, 4096), out), ImageResult::Damaged);
}

TEST(ImageCodec, StructuresTheDecoderWouldMishandleNeverReachIt) {
    // 16 x 16 RGBA needs 16 x 65 bytes; these 16 MB of zeros deflate to a few kilobytes.
    const Bytes zeros = Deflate(Bytes(16u << 20, 0));
    // The header is modest and the announced length true, so only the inflated size, far above the
    // 1040 bytes needed, gives this file away.
    const Bytes bomb = PngAround(16, 16, zeros, uint32_t(zeros.size()));

    // Each row is one filter byte plus 16 pixels of 4 bytes, hence 65. This valid file is the
    // control: it shows that the hand-built container itself is accepted.
    const Bytes rows = Deflate(Bytes(16 * 65, 0));
    const Bytes honest = PngAround(16, 16, rows, uint32_t(rows.size()));
    Bytes hugeChunk = honest;
    // Offset 33 is the first byte after the header chunk, where the image data chunk stores its
    // length.
    PutBigEndian32(&hugeChunk[33], 0x7FFFFFF0u);  // an image data chunk claiming 2 GB

    // A Huffman table with 16 x 255 codes, where 256 is the most there can be.
    Bytes jpeg = Jpeg(*RedOverBlue(16));
    bool found = false;
    for (size_t i = 2; i + 21 < jpeg.size() && !found; ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC4) {
            // After the marker come two length bytes and one table byte, so the 16 counts, one for
            // each code length, occupy i + 5 to i + 20.
            std::fill(jpeg.begin() + long(i) + 5, jpeg.begin() + long(i) + 21, 0xFF);
            found = true;
        }
    }
    ASSERT_TRUE(found);

    std::shared_ptr<Texture> out;
    // The valid file goes first and fills out, so the final null check also shows that a later
    // failure resets it.
    EXPECT_EQ(DecodeImage(honest, out), ImageResult::Ok);
    EXPECT_EQ(DecodeImage(bomb, out), ImageResult::TooLarge);
    EXPECT_EQ(DecodeImage(hugeChunk, out), ImageResult::Damaged);
    EXPECT_EQ(DecodeImage(jpeg, out), ImageResult::Damaged);
    EXPECT_EQ(out, nullptr);
}

class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable
        // string, and each test gets a folder of its own.
        std::string pattern = (std::filesystem::temp_directory_path() / "kelv-image-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }
    std::string Write(const std::string& name, const Bytes& bytes) {
        const std::string path = (mFolder / name).string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed out.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    std::filesystem::path mFolder;
};

TEST_F(ImageFiles, AFileIsReadWholeAndNamedAfterItself) {
    const std::string path = Write("logo.png", Png(*Gradient(4, 2)));
    std::shared_ptr<Texture> texture;
    ASSERT_EQ(LoadImageFile(path, texture), ImageResult::Ok);
    EXPECT_EQ(texture->GetName(), "logo.png");
    EXPECT_EQ(texture->GetWidth(), 4);
}

TEST_F(ImageFiles, MissingEmptyAndNonFilePathsGiveTheirOwnResults) {
    std::shared_ptr<Texture> texture;
    EXPECT_EQ(LoadImageFile((mFolder / "absent.png").string(), texture), ImageResult::NotFound);
    EXPECT_EQ(LoadImageFile(Write("empty.png", {}), texture), ImageResult::Empty);
    // A folder exists but has no bytes to read as a file, so it is told apart from a missing path.
    EXPECT_EQ(LoadImageFile(mFolder.string(), texture), ImageResult::Unreadable);
    EXPECT_EQ(texture, nullptr);
}

}  // namespace
}  // namespace kelv
