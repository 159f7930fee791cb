// The build's own resources folder: what content/ generated must be there, in the shape the app's
// managers load, and the model collection must decrypt with the build's settings.

#include <gtest/gtest.h>

#include <string>

#include "content/BuiltResources.h"
#include "platform/bundle/BundleRegistry.h"
#include "platform/bundle/ContentBundleKey.h"
#include "platform/bundle/EncryptedContainer.h"
#include "platform/bundle/Resources.h"
#include "platform/storage/Files.h"
#include "platform/storage/Settings.h"

namespace kelv::bundle {
namespace {

uint32_t Little32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint32_t Big32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
}

std::vector<std::string> ModelNames() {
    std::string text;
    EXPECT_TRUE(storage::Files::ReadText(KELV_SOURCE_DIR "/content/PlaybookModelNames.txt", text));
    std::vector<std::string> names;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line[0] != '#') names.push_back(line);
    }
    return names;
}

TEST(GeneratedResources, the_app_finds_the_folder_the_build_wrote) {
    EXPECT_EQ(std::string(content::kBuiltResourcesFolder), KELV_BINARY_DIR "/resources");
    EXPECT_TRUE(storage::Files::FolderExists(content::kBuiltResourcesFolder));
}

TEST(GeneratedResources, the_four_button_sounds_are_short_pcm_wav_clips) {
    const Resources resources(content::kBuiltResourcesFolder);
    for (int i = 0; i < 4; ++i) {
        const std::string path = "Audio/Effects/ButtonSound0" + std::to_string(i);
        Bytes wav;
        std::string message;
        ASSERT_EQ(resources.LoadBytes(path, ResourceType::Audio, wav, message), ResourceError::None)
            << message;
        ASSERT_GE(wav.size(), 44u) << path;
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(wav[20] | wav[21] << 8, 1) << "PCM";
        EXPECT_EQ(wav[22] | wav[23] << 8, 1) << "mono";
        EXPECT_EQ(wav[34] | wav[35] << 8, 16) << "16-bit";
        const uint32_t rate = Little32(wav, 24);
        const uint32_t data = Little32(wav, 40);
        EXPECT_EQ(data + 44, wav.size());
        EXPECT_GT(data, 0u);
        EXPECT_LT(data, rate * 2 / 5) << "a click lasts under 0.2 s";
    }
}

TEST(GeneratedResources, every_media_icon_and_twelve_spinner_frames_are_png_pictures) {
    const Resources resources(content::kBuiltResourcesFolder);
    auto checkPng = [&](const std::string& path, uint32_t size) {
        Bytes png;
        std::string message;
        ASSERT_EQ(resources.LoadBytes(path, ResourceType::Image, png, message), ResourceError::None)
            << message;
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(Bytes(png.begin(), png.begin() + 8), (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}))
            << path;
        EXPECT_EQ(Big32(png, 16), size) << path;
        EXPECT_EQ(Big32(png, 20), size) << path;
    };
    for (const char* icon : {"audio", "coachbreak", "document", "drill", "image", "link", "unknowndocument",
                             "technique", "unknown", "video", "waterbreak"}) {
        checkPng(std::string("SpritesAndTextures/element-type-") + icon + "-128x128-new", 128);
    }
    const auto frames = resources.List("SpritesAndTextures/SpinnerAnimation", ResourceType::Image);
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->size(), 12u);
    for (size_t i = 0; i < frames->size(); ++i) {
        EXPECT_EQ((*frames)[i].name, (i < 10 ? "Spinner0" : "Spinner") + std::to_string(i));
        checkPng((*frames)[i].path, 64);
    }
}

TEST(GeneratedResources, the_model_collection_decrypts_with_the_build_settings_and_holds_every_model) {
    storage::Settings settings;
    const auto loaded = storage::Settings::LoadFile(KELV_BINARY_DIR "/generated/settings.json", settings,
                                                    storage::SettingsCheck::Present);
    ASSERT_TRUE(loaded) << loaded.error;
    const auto key = ContentBundleKeyFromKeyBlock(settings.mKeyBlock);
    ASSERT_TRUE(key);

    BundleRegistry registry;
    const auto container = registry.LoadFromFolder(content::kBuiltResourcesFolder, "playmodelsandenc");
    ASSERT_TRUE(container) << container.message;
    EXPECT_EQ(container.bundle->AssetNames(), (std::vector<std::string>{"playmodels"}));
    EXPECT_FALSE(
        Resources(content::kBuiltResourcesFolder).Exists("playmodels"));  // never shipped in the clear

    Bytes inner;
    std::string message;
    ASSERT_EQ(UnsealContainer(*container.bundle, "playmodels", *key, inner, message), BundleError::None)
        << message;
    const auto models = registry.LoadFromMemory(std::move(inner));
    ASSERT_TRUE(models) << models.message;
    EXPECT_EQ(models.bundle->Name(), "playmodels");
    EXPECT_TRUE(models.bundle->Contains("SoccerBall"));

    const std::vector<std::string> names = ModelNames();
    ASSERT_EQ(names.size(), 150u);
    EXPECT_EQ(models.bundle->AssetCount(), names.size());
    for (const std::string& name : names) {
        const auto model = models.bundle->LoadAsset(name, AssetKind::Mesh);
        ASSERT_TRUE(model) << name;
        EXPECT_EQ(model->Text().rfind("kelv-placeholder-mesh 1\nmodel " + name + "\n", 0), 0u) << name;
    }
}

}  // namespace
}  // namespace kelv::bundle
