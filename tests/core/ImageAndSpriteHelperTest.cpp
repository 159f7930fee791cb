/*
 * Checks that pictures on disk become textures and sprites, and that unusable input gives a null
 * result instead. Each test gets a new temporary folder and an in-memory log sink from the
 * fixture, writes the files it needs there and hands their paths to the helper. The sink lets a
 * test tell a quiet failure from one that logs.
 */
#include "core/ImageAndSpriteHelper.h"

#include "platform/log/Log.h"
#include "platform/render/ImageCodec.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace kelv {
namespace {

class ImageAndSpriteHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelv-sprite-XXXXXX").string();
        // mkdtemp replaces the six X's in the buffer it is given, so the pattern has to be
        // writable and is the folder's real name only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
        Log::AddSink(mLog);
    }
    void TearDown() override {
        Log::RemoveSink(mLog);
        std::filesystem::remove_all(mFolder);
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = (mFolder / name).string();
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before the path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    std::string WritePicture(const std::string& name, int width, int height) {
        auto texture = Texture::Create(width, height);
        // One red pixel in the corner at (0, 0) lets a test notice a picture that was loaded
        // flipped.
        texture->SetPixel(0, 0, Color32(255, 0, 0));
        std::vector<uint8_t> png;
        EXPECT_TRUE(EncodePng(*texture, png));
        return Write(name, png);
    }

    std::filesystem::path mFolder;
    std::shared_ptr<MemoryLogSink> mLog = std::make_shared<MemoryLogSink>();
};

TEST_F(ImageAndSpriteHelperTest, ASpriteFromDiskCoversTheWholePictureWithItsPivotAtTheLowerLeft) {
    const std::string path = WritePicture("team-logo.png", 40, 20);
    auto sprite = ImageAndSpriteHelper::LoadSpriteFromDisk(path, 100.f, SpriteMeshType::Tight);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetRect(), Rect(0, 0, 40, 20));
    EXPECT_EQ(sprite->GetNormalizedPivot(), Vector2(0.f, 0.f));
    EXPECT_EQ(sprite->GetPixelsPerUnit(), 100.f);
    EXPECT_EQ(sprite->GetExtrude(), 0u);
    EXPECT_EQ(sprite->GetMeshType(), SpriteMeshType::Tight);
    EXPECT_EQ(sprite->GetTexture()->GetPixel(0, 0), Color32(255, 0, 0));
    EXPECT_EQ(sprite->GetName(), "team-logo.png");
}

TEST_F(ImageAndSpriteHelperTest, AMissingFileGivesNothingQuietlyAndADamagedOneGivesNothingWithAWarning) {
    EXPECT_EQ(ImageAndSpriteHelper::LoadTextureFromDisk((mFolder / "absent.png").string()), nullptr);
    // Checked before the damaged file is loaded, because both halves of the test share one log.
    EXPECT_TRUE(mLog->Lines().empty());

    const std::string damaged = Write("damaged.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
    EXPECT_EQ(ImageAndSpriteHelper::LoadSpriteFromDisk(damaged, 100.f, SpriteMeshType::Tight), nullptr);
    EXPECT_TRUE(mLog->Contains("damaged.png"));
}

TEST_F(ImageAndSpriteHelperTest, ConvertingNeedsATextureAndAUsableScale) {
    auto texture = Texture::Create(8, 8);
    EXPECT_EQ(ImageAndSpriteHelper::ConvertTextureToSprite(nullptr, 100.f, SpriteMeshType::Tight), nullptr);
    EXPECT_EQ(ImageAndSpriteHelper::ConvertTextureToSprite(texture, 0.f, SpriteMeshType::Tight), nullptr);
    auto sprite = ImageAndSpriteHelper::ConvertTextureToSprite(texture, 1.f, SpriteMeshType::FullRect);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetTexture(), texture);
    // 8 pixels at 1 pixel per unit make 8 units a side.
    EXPECT_EQ(sprite->GetBoundsSize(), Vector2(8.f, 8.f));
}

}  // namespace
}  // namespace kelv
