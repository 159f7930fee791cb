/*
 * Follows media data from the session's current practice plan and the storage registry into the
 * list that MediaManager builds, then on to the event that tells the UI. The fixture tests store
 * assets, select a plan and trigger a rebuild, either directly or through a queued event that
 * needs engine steps to be delivered. Separate tests cover the type words, the copying of items
 * and the loading of icons.
 */
#include "core/EventManager.h"
#include "core/StorageManager.h"
#include "core/StoredAsset.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Texture.h"
#include "platform/scene/Engine.h"
#include "platform/storage/DataFolders.h"
#include "platform/storage/Files.h"
#include "server/MediaIconManager.h"
#include "server/MediaManager.h"
#include "server/UserState.h"
#include "tests/server/ServerTestSupport.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace kelv {
namespace {

using CP = CommunicationPackages;
using MediaFormat = MediaItem::MediaFormatEnum;
using EventType = EventManager::EventTypeEnum;

// The texts are built from the ID with a "server" prefix and a 2024 version, while Store uses
// "stored" and 2023. A value in a finished item therefore shows which source it came from.
CP::PracticePlanAssetPackage PlanAsset(const std::string& id, const std::string& type,
                                       std::vector<CP::PracticePlanAssetPackage> supporting = {}) {
    CP::PracticePlanAssetPackage a;
    a.mAssetID = id;
    a.mAssetFormat = type;
    a.mAssetFileName = "server-" + id + ".file";
    a.mAssetName = "Server name " + id;
    a.mAssetVersion = "20240101000000";
    a.mSupportingAssets = std::move(supporting);
    return a;
}

// Hears the list's "the UI should follow" event.
class UiListener : public Component {
public:
    int mHeard = 0;
    void Handle(EventType type, const EventManager::EventPayload&) {
        // The handler is not bound to one event type, so it has to filter for the one it counts.
        if (type == EventType::UpdatePracticePlanUIFromMediaManager) ++mHeard;
    }

protected:
    void Awake() override {
        EventManager::AddOnEvent(EventManager::EventCallback::Bind(this, &UiListener::Handle));
    }
};

// Gives each test a fresh data folder, log capture and engine, with the registry and media manager
// looked up once the engine exists.
class MediaManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mRegistry = StorageManager::Instance();
        mMedia = MediaManager::Instance();
        ASSERT_NE(mRegistry, nullptr);
        ASSERT_NE(mMedia, nullptr);
        mEngine.Step(0.125f);  // the registry's start-up check runs before anything is registered
    }
    // Registers an asset as the download queue would leave it.
    void Store(const std::string& id, StoredAsset::FileFormatEnum format, bool available) {
        StoredAsset asset;
        asset.SetAssetID(id);
        asset.SetAssetFileName("stored-" + id + ".file");
        asset.SetAssetName("Stored name " + id);
        asset.SetFileFormat(format);
        asset.SetVersion("20230303000000");
        asset.GenerateLocalFileName();
        // A failed ASSERT leaves only this helper: the availability call is skipped, but the
        // calling test carries on.
        ASSERT_EQ(
            mRegistry->RegisterAsset(&asset, StorageManager::UpdateScopeEnum::DeleteExisingAndOverwrite),
            StorageManager::ErrorsEnum::Success);
        // Availability is set by asset ID, so the asset is registered first.
        mRegistry->SetAssetIDAvailable(id, available);
    }
    // Adds the plan and makes it current, but does not rebuild the media list. The caller must do
    // that directly or through an event.
    void UsePlan(const std::vector<CP::PracticePlanAssetPackage>& assets) {
        CP::PracticePlanProfilePackage plan;
        plan.mID = "plan1";
        plan.mPracticePlanAssets = assets;
        UserSession& session = *UserState::Instance()->GetCurrentSession();
        session.AddPracticePlan(&plan, true);
        session.SetCurrentPracticePlanID("plan1");
    }

    // Members are built in this order and destroyed in reverse, so the folder and the log capture
    // exist before the engine starts and outlive it.
    kelv::servertest::TestDataFolder mFolder;
    kelv::servertest::CapturedLog mLog;
    Engine mEngine;
    StorageManager* mRegistry = nullptr;
    MediaManager* mMedia = nullptr;
};

TEST_F(MediaManagerTest, EveryKnownAssetOfThePlanBecomesAnItemWithWhatTheRegistryKnows) {
    Store("pb1", StoredAsset::FileFormatEnum::Playbook, true);
    Store("au1", StoredAsset::FileFormatEnum::Audio, true);
    Store("img1", StoredAsset::FileFormatEnum::Image, false);
    Store("tq1", StoredAsset::FileFormatEnum::Technique, true);
    // Nine top-level assets yield six items: "closedcaption", the empty type and the capitalised
    // "Video" match no known format and are dropped. Supporting assets do not become items; an
    // audio one only fills the audio fields of its parent, and the document under pb1 is passed
    // over.
    UsePlan({
        PlanAsset("pb1", "playbook", {PlanAsset("doc1", "document"), PlanAsset("au1", "audio")}),
        PlanAsset("pb2", "playbook", {PlanAsset("au1", "audio")}),  // not stored: no audio either
        PlanAsset("cc1", "closedcaption"), PlanAsset("blank", ""), PlanAsset("cb1", "coachbreak"),
        PlanAsset("img1", "image"),
        PlanAsset("tq1", "technique", {PlanAsset("au9", "audio")}),  // its audio is not stored
        PlanAsset("wb1", "waterbreak"), PlanAsset("vid1", "Video"),  // type words are exact
    });
    mMedia->UpdateMediaItemsFromUserSession();

    struct Row {
        std::string id;
        MediaFormat format;
        std::string fileName, name, version;
        bool offline;
        std::string audioID, audioFile;
    };
    // Rows follow plan order. Stored assets show registry values and the rest show the plan's. cb1
    // and wb1 count as offline without being stored, since their formats have no files, whereas
    // img1 is stored but not available and so is not offline.
    const std::vector<Row> expected = {
        {"pb1", MediaFormat::Playbook, "stored-pb1.file", "Stored name pb1", "20230303000000", true, "au1",
         "stored-au1.file"},
        {"pb2", MediaFormat::Playbook, "server-pb2.file", "Server name pb2", "20240101000000", false, "", ""},
        {"cb1", MediaFormat::CoachBreak, "server-cb1.file", "Server name cb1", "20240101000000", true, "",
         ""},
        {"img1", MediaFormat::Image, "stored-img1.file", "Stored name img1", "20230303000000", false, "", ""},
        {"tq1", MediaFormat::Technique, "stored-tq1.file", "Stored name tq1", "20230303000000", true, "au9",
         ""},
        {"wb1", MediaFormat::WaterBreak, "server-wb1.file", "Server name wb1", "20240101000000", true, "",
         ""},
    };
    // Stops the test on a wrong count, so the loop below compares rows with items one to one.
    ASSERT_EQ(mMedia->GetNumItems(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const Row& want = expected[i];
        SCOPED_TRACE(want.id);
        const auto item = mMedia->GetItemFromIndex(static_cast<int>(i));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetAssetID(), want.id);
        EXPECT_EQ(item->GetMediaFormat(), want.format);
        EXPECT_EQ(item->GetAssetFileName(), want.fileName);
        EXPECT_EQ(item->GetAssetServerFileName(), want.fileName);
        EXPECT_EQ(item->GetAssetName(), want.name);
        EXPECT_EQ(item->GetAssetVersion(), want.version);
        EXPECT_EQ(item->IsAvailableOffline(), want.offline);
        EXPECT_EQ(item->GetAudioAssetID(), want.audioID);
        EXPECT_EQ(item->GetAudioAssetFileName(), want.audioFile);
        // HasAudio follows the audio file name, not the ID: tq1 keeps the ID au9 but has no file
        // name, so it reports no audio.
        EXPECT_EQ(item->HasAudio(), !want.audioFile.empty());
        EXPECT_EQ(item->GetAssetURI(), "");
        EXPECT_EQ(mMedia->GetItemFromID(item->GetMediaUniqueID()), item);
    }
    // Index 3 because the dropped assets leave no gaps: pb1, pb2, cb1, img1.
    EXPECT_EQ(mMedia->GetItemFromAssetID("img1"), mMedia->GetItemFromIndex(3));
    EXPECT_EQ(mMedia->GetItemFromAssetID(""), nullptr);
    // Six items use indexes 0 to 5, so this is the first one past the end.
    EXPECT_EQ(mMedia->GetItemFromIndex(6), nullptr);
    EXPECT_EQ(mMedia->GetItemFromIndex(-1), nullptr);
    EXPECT_EQ(mMedia->CreateMediaItemFromPracticePlanAsset(nullptr), nullptr);
}

TEST_F(MediaManagerTest, TheListEventsRebuildWithNewItemsAndAlwaysTellTheUi) {
    auto* listener = SceneObject::Create("ui")->AddComponent<UiListener>();
    UsePlan({PlanAsset("cb1", "coachbreak")});
    // A direct rebuild, giving the first item something to be compared with after the event.
    mMedia->UpdateMediaItemsFromUserSession();
    const auto before = mMedia->GetItemFromIndex(0);
    ASSERT_NE(before, nullptr);

    // The event is only queued here; the rebuild happens during the engine steps that follow.
    EventManager::Instance()->AddToBroadcastQueue(EventType::UpdateMediaItemsFromUserSession);
    for (int i = 0; i < 8; ++i) mEngine.Step(0.125f);  // a review for the rebuild, one for the UI event
    const auto after = mMedia->GetItemFromIndex(0);
    ASSERT_NE(after, nullptr);
    // The plan is unchanged, so a different identifier proves the item was made anew and not
    // reused.
    EXPECT_NE(after->GetMediaUniqueID(), before->GetMediaUniqueID());
    EXPECT_EQ(before->GetAssetID(), "cb1");  // a holder's old item stays valid
    // One in total, covering both the direct rebuild and the queued one.
    EXPECT_EQ(listener->mHeard, 1);

    // Without a current plan the list empties, and the UI still hears of it.
    UserState::Instance()->GetCurrentSession()->SetCurrentPracticePlanID("gone");
    // A second event type that rebuilds the list, here with a current plan ID that matches no
    // plan.
    EventManager::Instance()->AddToBroadcastQueue(EventType::UserChangedTeamAndPracticePlan);
    EventManager::Instance()->AddToBroadcastQueue(EventType::UserLoggedOut);  // ignored
    for (int i = 0; i < 8; ++i) mEngine.Step(0.125f);
    EXPECT_EQ(mMedia->GetNumItems(), 0);
    // Two events were queued but the count rises only from 1 to 2, so the logout brought no UI
    // event.
    EXPECT_EQ(listener->mHeard, 2);
}

TEST(MediaFormats, TypeWordsAndTheTwoColumnsOfTheTable) {
    struct Case {
        const char* word;
        MediaFormat format;
        bool files, inApp;
    };
    // The two flags are independent: audio has files but is not used in the app, coachbreak is the
    // reverse, image has both and link neither. The last three words fall to Unknown, as matching
    // is case-sensitive and an empty word has no format.
    const Case cases[] = {
        {"audio", MediaFormat::Audio, true, false},
        {"coachbreak", MediaFormat::CoachBreak, false, true},
        {"comment", MediaFormat::Comment, false, true},
        {"document", MediaFormat::Document, true, false},
        {"image", MediaFormat::Image, true, true},
        {"link", MediaFormat::Link, false, false},
        {"other", MediaFormat::Other, false, false},
        {"playbook", MediaFormat::Playbook, true, true},
        {"technique", MediaFormat::Technique, true, true},
        {"video", MediaFormat::Video, true, false},
        {"waterbreak", MediaFormat::WaterBreak, false, true},
        {"closedcaption", MediaFormat::Unknown, false, false},
        {"Playbook", MediaFormat::Unknown, false, false},
        {"", MediaFormat::Unknown, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(MediaManager::GetMediaFormatEnumFromInternetAPIString(c.word), c.format);
        EXPECT_EQ(MediaManager::DoesMediaHaveAssociatedFiles(c.format), c.files);
        EXPECT_EQ(MediaManager::CanMediaBeUsedInApp(c.format), c.inApp);
    }
    // A value outside the enumeration is answered with false, not treated as an error.
    EXPECT_FALSE(MediaManager::CanMediaBeUsedInApp(static_cast<MediaFormat>(40)));
}

TEST(MediaItemRecord, CopiesTakeEveryValueButTheIdentifier) {
    MediaItem item;
    item.SetAssetID("pb1");
    item.SetAudioAssetFileName("n.mp3");
    item.SetMediaFormat(MediaFormat::Playbook);
    item.SetIsAvailableOffline(true);
    // A copy-constructed item gets an identifier of its own, yet IsSameMedia still holds because
    // it does not compare identifiers.
    const MediaItem copy(item);
    EXPECT_NE(copy.GetMediaUniqueID(), item.GetMediaUniqueID());
    EXPECT_TRUE(copy.IsSameMedia(item));
    EXPECT_TRUE(copy.HasAudio());
    EXPECT_TRUE(copy.IsAvailableOffline());
    MediaItem other;
    // Remembered before the assignment, which must bring over the values and leave the target's
    // identity alone.
    const int32_t id = other.GetMediaUniqueID();
    other = item;
    EXPECT_EQ(other.GetMediaUniqueID(), id);
    // Null resets the item to its defaults, so the format is Unknown again and it no longer
    // matches the source.
    other.CopyFrom(nullptr);
    EXPECT_EQ(other.GetMediaFormat(), MediaFormat::Unknown);
    EXPECT_FALSE(other.IsSameMedia(item));
}

TEST(MediaIcons, EveryFormatHasItsColoursAndAMissingPictureIsLoggedNotFatal) {
    kelv::servertest::TestDataFolder folder;
    kelv::servertest::CapturedLog log;
    // A resources folder holding every picture but the document's.
    const std::string resources = folder.File("resources");
    ASSERT_TRUE(storage::Files::CreateFolders(resources + "/SpritesAndTextures"));
    std::vector<uint8_t> png;
    // One 4 by 4 picture is encoded once and written under each name, since the test only asks
    // whether a sprite loads, not what it shows.
    ASSERT_TRUE(EncodePng(*Texture::Create(4, 4), png));
    // These are words from the picture file names, which differ from the type words in places.
    // Comment needs no entry because it shares the coachbreak picture.
    for (const char* name : {"audio", "coachbreak", "image", "link", "unknowndocument", "drill", "technique",
                             "video", "waterbreak"}) {
        ASSERT_TRUE(storage::Files::WriteAtomic(
            resources + "/SpritesAndTextures/element-type-" + name + "-128x128-new.png", png));
    }
    // Set before the engine and the icon manager are brought up, because the sprites are looked up
    // under this folder and nothing later in the test reloads them.
    storage::DataFolders::SetResourcesPath(resources);
    Engine engine;
    const MediaIconManager* icons = MediaIconManager::Instance();
    ASSERT_NE(icons, nullptr);

    const MediaIcon* comment = icons->GetIcon(MediaFormat::Comment);
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->GetIconFileName(), "SpritesAndTextures/element-type-coachbreak-128x128-new");
    EXPECT_EQ(comment->GetEnabledColor(), Color(0.f, 1.f, 0.f, 1.f));
    // FromBytes takes channels from 0 to 255, while the Color constructor above takes them from 0
    // to 1.
    EXPECT_EQ(comment->GetDisabledColor(), Color::FromBytes(232, 232, 232, 255));
    EXPECT_NE(comment->GetIconSprite(), nullptr);
    EXPECT_FALSE(comment->GetShouldColorIcon());
    EXPECT_EQ(icons->GetIcon(MediaFormat::Playbook)->GetEnabledColor(), Color::FromBytes(102, 204, 102, 255));
    EXPECT_EQ(icons->GetIcon(MediaFormat::Unknown)->GetIconSprite(), nullptr);  // never loaded
    // The icon record exists even though its picture is missing; only the sprite is null, so
    // callers must check it separately.
    EXPECT_EQ(icons->GetIcon(MediaFormat::Document)->GetIconSprite(), nullptr);
    EXPECT_TRUE(
        log->Contains("MediaIconManager::LoadAllIconImages ERROR: Unable to load sprite "
                      "[SpritesAndTextures/element-type-document-128x128-new]."));
    // Exactly one line, for the document. Unknown also has no sprite but is not reported.
    EXPECT_EQ(log->Count("Unable to load sprite"), 1u);
    // Unlike Unknown, which has a record, a value outside the enumeration gives no icon at all.
    EXPECT_EQ(icons->GetIcon(static_cast<MediaFormat>(40)), nullptr);

    MediaIcon clamped;
    // Channels are given on the 0 to 255 scale, limited to that range and divided by 255: 300
    // becomes 1, -5 becomes 0 and 127.5 becomes 0.5.
    clamped.SetEnabledColor(300.f, -5.f, 127.5f, 255.f);
    EXPECT_EQ(clamped.GetEnabledColor(), Color(1.f, 0.f, 0.5f, 1.f));
}

}  // namespace
}  // namespace kelv
