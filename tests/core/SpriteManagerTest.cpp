/*
 * Covers sprite records, the manager that finds and loads them, and the sort order of spinner
 * frames. The manager tests write real PNG files to a temporary folder, put their paths into
 * records, add those to the manager and load them by name, by identifier or through the record
 * itself. A loaded sprite is kept in its record and shared by later loads until a reload is
 * forced. The spinner tests need neither files nor an engine and compare frames only through
 * CompareTo.
 */
#include "core/SpinnerSprite.h"
#include "core/SpriteInstance.h"
#include "core/SpriteManager.h"
#include "platform/render/ImageCodec.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Files.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <stdlib.h>
#include <string>
#include <vector>

namespace kelv {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder and engine, so the manager starts with no records from an earlier
// test.
class SpriteManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kelv-sprites-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mFolder = pattern;
    }
    void TearDown() override { fs::remove_all(mFolder); }

    // Returns the full path, which can go straight into a record. Writing the same name again
    // replaces the file, which the reload check relies on. It uses EXPECT because the ASSERT
    // macros cannot be used in a function that returns a value.
    std::string WritePicture(const std::string& name, int width, int height) {
        auto texture = Texture::Create(width, height);
        std::vector<uint8_t> png;
        EXPECT_TRUE(EncodePng(*texture, png));
        const std::string path = (mFolder / name).string();
        EXPECT_TRUE(storage::Files::WriteAtomic(path, png));
        return path;
    }
    // The record is not yet known to the manager; the test has to add it.
    static std::shared_ptr<SpriteInstance> Record(const std::string& name, const std::string& file) {
        auto record = std::make_shared<SpriteInstance>();
        record->SetName(name);
        record->SetFileName(file);
        return record;
    }

    fs::path mFolder;
    Engine mEngine;
};

TEST_F(SpriteManagerTest, RecordsTakeIncreasingIdentifiersFromOneSharedCounter) {
    const SpriteInstance first;
    const SpriteInstance second;
    // The counter runs on across tests in the same process, so only a lower bound can be checked
    // for the first identifier. If no record was made before, the two get 2 and 3.
    EXPECT_GE(first.GetUniqueID(), 2) << "the counter starts at 1 and is advanced before use";
    EXPECT_EQ(second.GetUniqueID(), first.GetUniqueID() + 1);
    EXPECT_TRUE(first.GetName().empty());
    EXPECT_TRUE(first.GetFileName().empty());
    EXPECT_EQ(first.GetSpriteImage(), nullptr);
}

TEST_F(SpriteManagerTest, ASpriteLoadsFromItsFileOnFirstUseAtOneHundredPixelsPerUnit) {
    SpriteManager* sprites = SpriteManager::Instance();
    ASSERT_NE(sprites, nullptr);
    const auto logo = Record("asset-77", WritePicture("77.png", 40, 20));
    sprites->AddSpriteInstance(logo);
    sprites->AddSpriteInstance(nullptr);  // ignored

    EXPECT_EQ(sprites->GetSpriteInstance("asset-77"), logo);
    const auto sprite = sprites->LoadSprite("asset-77");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(logo->GetSpriteImage(), sprite);
    EXPECT_EQ(sprite->GetPixelsPerUnit(), 100.f);
    EXPECT_EQ(sprite->GetMeshType(), SpriteMeshType::Tight);
    EXPECT_EQ(sprite->GetRect(), Rect(0, 0, 40, 20));
    EXPECT_EQ(sprites->LoadSprite("asset-77"), sprite) << "loaded once, then shared";
    EXPECT_EQ(sprites->LoadSprite(logo->GetUniqueID()), sprite);

    // A forced reload reads the file again.
    WritePicture("77.png", 8, 8);
    const auto reloaded = sprites->LoadSprite(logo, true);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_NE(reloaded, sprite);
    EXPECT_EQ(reloaded->GetRect(), Rect(0, 0, 8, 8));
}

TEST_F(SpriteManagerTest, AMissingFileLoadsAsNothingAndIsTriedAgainNextTime) {
    SpriteManager* sprites = SpriteManager::Instance();
    // Only the path is made here; the file is written further down.
    const std::string path = (mFolder / "later.png").string();
    const auto record = Record("canvas", path);
    sprites->AddSpriteInstance(record);
    // A failed load leaves the record without a sprite and is not remembered, so the same call
    // succeeds once the file exists.
    EXPECT_EQ(sprites->LoadSprite("canvas"), nullptr);
    EXPECT_EQ(record->GetSpriteImage(), nullptr);
    WritePicture("later.png", 4, 4);
    EXPECT_NE(sprites->LoadSprite("canvas"), nullptr);
}

TEST_F(SpriteManagerTest, LookUpsTakeTheFirstRecordOfANameAndRemovalRemovesOnlyThatOne) {
    SpriteManager* sprites = SpriteManager::Instance();
    // The sizes differ, 2x2 and 6x6, so the rectangle tells which of the two records was loaded.
    const auto first = Record("logo", WritePicture("a.png", 2, 2));
    const auto second = Record("logo", WritePicture("b.png", 6, 6));
    sprites->AddSpriteInstance(first);
    sprites->AddSpriteInstance(second);
    EXPECT_EQ(sprites->GetSpriteInstance("logo"), first);
    EXPECT_EQ(sprites->LoadSprite("logo")->GetRect(), Rect(0, 0, 2, 2));
    EXPECT_EQ(sprites->GetSpriteInstance("Logo"), nullptr) << "names match exactly";

    const auto kept = first->GetSpriteImage();
    sprites->RemoveSpriteInstance("logo");
    EXPECT_EQ(sprites->GetSpriteInstance("logo"), second);
    // A removed record can no longer be reached by its identifier either.
    EXPECT_EQ(sprites->LoadSprite(first->GetUniqueID()), nullptr);
    EXPECT_NE(kept, nullptr) << "the sprite itself lives on with its holders";
    // Duplicates go one at a time in the order they were added, so the second call takes the
    // second record.
    sprites->RemoveSpriteInstance("logo");
    EXPECT_EQ(sprites->GetSpriteInstance("logo"), nullptr);
}

TEST_F(SpriteManagerTest, BlankNamesAndUnknownIdentifiersFindNothing) {
    SpriteManager* sprites = SpriteManager::Instance();
    EXPECT_EQ(sprites->GetSpriteInstance("logo"), nullptr) << "empty list";
    // This record really is named " ", so a plain comparison of names would find it. Blank names
    // have to be turned away before comparing, for removal as well as for lookup.
    const auto blank = Record(" ", WritePicture("c.png", 2, 2));
    sprites->AddSpriteInstance(blank);
    for (const std::string name : {"", " ", "\t"}) {
        EXPECT_EQ(sprites->GetSpriteInstance(name), nullptr) << "[" << name << "]";
        EXPECT_EQ(sprites->LoadSprite(name), nullptr);
        sprites->RemoveSpriteInstance(name);
    }
    EXPECT_EQ(sprites->LoadSprite(0), nullptr);
    EXPECT_EQ(sprites->LoadSprite(-5), nullptr);
    // The record just made holds the newest identifier, so 1000 above it has not been given out.
    EXPECT_EQ(sprites->LoadSprite(blank->GetUniqueID() + 1000), nullptr);
    EXPECT_NE(sprites->LoadSprite(blank->GetUniqueID()), nullptr) << "the blank-named record is still there";
    // The typed null pointer selects the overload that takes a record.
    EXPECT_EQ(sprites->LoadSprite(std::shared_ptr<SpriteInstance>(), false), nullptr);
}

TEST_F(SpriteManagerTest, TheStepCreatesTheManager) {
    SpriteManagerInitializationStep step;
    EXPECT_EQ(step.GetStartupMessage(), "SpriteManagerInitializationStep");
    EXPECT_EQ(step.GetInitializationName(), InitializationStepEnum::SpriteManager);
    EXPECT_TRUE(step.Initialize());
    EXPECT_EQ(step.GetSuccessMessage(), "SpriteManager initialized");
}

// --- spinner frames ------------------------------------------------------------------------------

std::shared_ptr<Sprite> NamedSprite(const std::string& name) {
    auto sprite = Sprite::Create(Texture::Create(2, 2), Rect(0, 0, 2, 2), Vector2(0.f, 0.f), 100.f);
    sprite->SetName(name);
    return sprite;
}

// Takes the frames by value, so the caller's list keeps its order. A frame without a sprite is
// shown as "-".
std::vector<std::string> SortedNames(std::vector<SpinnerSprite> frames) {
    std::sort(frames.begin(), frames.end(),
              [](const SpinnerSprite& a, const SpinnerSprite& b) { return a.CompareTo(&b) < 0; });
    std::vector<std::string> names;
    for (const SpinnerSprite& frame : frames)
        names.push_back(frame.GetSprite() ? frame.GetSprite()->GetName() : "-");
    return names;
}

TEST(SpinnerSprite, FramesSortByNameIgnoringCaseWithSpritelessFramesLast) {
    // If case counted, "spinner02" would come last, since lower-case letters follow capitals in
    // ASCII.
    EXPECT_EQ(SortedNames({SpinnerSprite(NamedSprite("Spinner10")), SpinnerSprite(NamedSprite("spinner02")),
                           SpinnerSprite(NamedSprite("Spinner01"))}),
              (std::vector<std::string>{"Spinner01", "spinner02", "Spinner10"}));

    // Many frames without a sprite among real ones: a valid ordering, so sorting is safe.
    std::vector<SpinnerSprite> frames;
    // Indexes 0, 3, ... 39 give 14 frames without a sprite. The other 26 are named from Spinner49
    // down to Spinner12, so they arrive in reverse; with two digits throughout, text order equals
    // number order.
    for (int i = 0; i < 40; ++i) {
        frames.push_back(i % 3 == 0 ? SpinnerSprite()
                                    : SpinnerSprite(NamedSprite("Spinner" + std::to_string(50 - i))));
    }
    const auto names = SortedNames(frames);
    const auto firstEmpty = std::find(names.begin(), names.end(), "-");
    // From the first empty frame to the end there must be no named frame.
    EXPECT_TRUE(std::all_of(firstEmpty, names.end(), [](const std::string& n) { return n == "-"; }));
    EXPECT_TRUE(std::is_sorted(names.begin(), firstEmpty));
}

TEST(SpinnerSprite, CompareToAnswersMinusOneZeroOrOne) {
    const SpinnerSprite a(NamedSprite("Spinner01"));
    const SpinnerSprite upperA(NamedSprite("SPINNER01"));
    const SpinnerSprite b(NamedSprite("Spinner02"));
    const SpinnerSprite none;
    const SpinnerSprite alsoNone;
    EXPECT_LT(a.CompareTo(&b), 0);
    EXPECT_GT(b.CompareTo(&a), 0);
    EXPECT_EQ(a.CompareTo(&upperA), 0);
    EXPECT_EQ(a.CompareTo(&none), -1);
    EXPECT_EQ(none.CompareTo(&a), 1);
    // A null pointer ranks like a frame without a sprite: after a real one.
    EXPECT_EQ(a.CompareTo(nullptr), -1);
    // Two empty frames must be equal from both sides. If each came before the other, the
    // comparison would not be a strict weak ordering and std::sort would have undefined behavior.
    EXPECT_EQ(none.CompareTo(&alsoNone), 0);
    EXPECT_EQ(alsoNone.CompareTo(&none), 0);
}

}  // namespace
}  // namespace kelv
