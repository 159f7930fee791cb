#include "core/EncryptionDecryption.h"
#include "core/EncryptionKeyManager.h"
#include "core/StorageManager.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/scene/Engine.h"
#include "platform/storage/SaveFile.h"
#include "tests/core/PersistenceTestSupport.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace kelv {
namespace {

using Format_ = StoredAsset::FileFormatEnum;
using Container = StoredAsset::StorageContainerEnum;
using Scope = StorageManager::UpdateScopeEnum;
using Bytes = std::vector<uint8_t>;
using testing_support::PersistenceEnvironment;
using testing_support::ReadFile;
using testing_support::WriteFile;

// The content bundles as the registry sees them: a model collection holding a few models, and
// the single techniques whose bundle files "exist".
class FakeContentLookup : public StorageContentLookup {
public:
    // The bundle is written to memory and parsed back, so the manager works with a genuine Bundle
    // holding two named entries.
    FakeContentLookup() {
        bundle::BundleWriter writer("playmodels");
        for (const char* name : {"SoccerBall", "Cone"}) writer.AddText(name, "mesh");
        Bytes bytes;
        std::string message;
        writer.Serialize(bytes, message);
        std::unique_ptr<bundle::Bundle> parsed;
        // Parse takes over the bytes and returns the bundle in a unique_ptr. Moving it into the
        // shared pointer lets GetAssetBundle hand out references to it.
        bundle::Bundle::Parse(std::move(bytes), parsed, message);
        mModels = std::move(parsed);
    }
    // The lists name more than the bundles hold: Mannequin is listed but was never added to the
    // model bundle, and of the two techniques only SpinTurn_B_blu counts as bundled. The refusal
    // tests rest on these gaps.
    std::vector<std::string> GetResourceList(Format_ format) const override {
        switch (format) {
            case Format_::Audio:
                return {"ButtonSound00", "Whistle"};
            case Format_::PlaybookModel:
                return {"SoccerBall", "Cone", "Mannequin"};
            case Format_::Technique:
                return {"SpinTurn_B_blu", "SpinTurn_G_blu"};
            default:
                return {};
        }
    }
    Ref<bundle::Bundle> GetAssetBundle(Format_ format) const override {
        // Only models have a collection bundle; other formats get an empty reference, even a
        // technique for which IsAssetInBundle answers true.
        return format == Format_::PlaybookModel ? Ref<bundle::Bundle>(mModels) : Ref<bundle::Bundle>();
    }
    bool IsAssetInBundle(Format_ format, std::string_view name) const override {
        if (format == Format_::PlaybookModel) return mModels->Contains(name);
        if (format == Format_::Technique) return name == "SpinTurn_B_blu";
        return false;
    }

private:
    std::shared_ptr<bundle::Bundle> mModels;
};

StoredAsset Asset(const std::string& id, Format_ format, const std::string& fileName,
                  const std::string& version = "20240101000000") {
    StoredAsset a;
    a.SetAssetID(id);
    a.SetFileFormat(format);
    a.SetAssetFileName(fileName);
    a.SetAssetName("Asset " + id);
    a.SetVersion(version);
    // This comes last because the local name is derived from fields set above: asset 41 with the
    // file name "Plays\Drill 4.3px" ends up as 41.3px.
    a.GenerateLocalFileName();
    return a;
}

class StorageManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lookup goes in first, so that it is in place when the resource lists are built
        // further down.
        StorageManager::SetContentLookup(std::make_shared<FakeContentLookup>());
        mStorage = StorageManager::Instance();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // use mStorage without checking it.
        ASSERT_NE(mStorage, nullptr);
        mStorage->BuilAssetListFromResouceFolder();
    }
    // TearDown runs before the fixture's members are destroyed, so the lookup is cleared while the
    // engine still exists.
    void TearDown() override { StorageManager::SetContentLookup(nullptr); }

    std::string RegistryPath() const { return mEnvironment.DataFile("QLMSAState.qzv"); }
    // The password has to be the one from the environment's settings; a registry written with
    // another one cannot be opened by the manager.
    storage::SaveFileOptions RegistryOptions() const {
        return storage::SaveFileOptions::Encrypted(mEnvironment.Settings().mLocalFilePassword);
    }
    // One registry entry's eleven values.
    static void WriteEntry(storage::SaveFileWriter& w, const std::string& id,
                           const std::string& format = "Playbook",
                           const std::string& container = "StandAloneFile") {
        // The values carry no names, so their order and types are the format. File format and
        // container are stored as the text of their enum names, and the tenth value, the size, as
        // a 64-bit integer.
        w.WriteText(id);
        w.WriteText(id + ".3px");
        w.WriteText("Asset " + id);
        w.WriteText("");
        w.WriteText(format);
        w.WriteText(id + ".3px");
        w.WriteText("");
        w.WriteText(container);
        w.WriteText("");
        w.WriteInt64(10);
        w.WriteText("1");
    }
    // Stores a download as the download queue does; the registry write that the manager does at
    // the end of the frame is done here at once.
    void Store(StoredAsset* asset, std::span<const uint8_t> data) {
        mStorage->SaveAndRegisterAsFile(asset, data);
        // A refused or failed download leaves no save pending, and then the registry file is not
        // touched. The test of failed writes depends on this.
        if (mStorage->IsRegistrySavePending()) mStorage->SaveStoredAssetDescriptions();
    }
    void Store(StoredAsset* asset, const Bytes& data) { Store(asset, std::span<const uint8_t>(data)); }
    Bytes ReadBytes(const std::string& path) const {
        Bytes bytes;
        storage::Files::ReadAll(path, bytes);
        return bytes;
    }

    // Members are built in this order and destroyed in reverse, so the environment is ready before
    // the engine starts and outlives it.
    PersistenceEnvironment mEnvironment;
    Engine mEngine;
    // Not owned; it points to the manager that Instance returns.
    StorageManager* mStorage = nullptr;
};

// ---- The registry file ------------------------------------------------------------------------

TEST_F(StorageManagerTest, RegistryFilesOfEveryKindGiveAClearResult) {
    struct Case {
        const char* name;
        std::function<void()> write;
        // The return value and the number of entries are checked separately, because a load can
        // fail and still keep what it read before the error.
        bool loaded;
        int entries;
        std::string logged;  // empty: nothing of the registry is logged
    };
    const std::string path = RegistryPath();
    // The count in the header and the number of entries really written are separate arguments, so
    // a case can make the header promise more than the file holds. The ASSERT inside ends only
    // this lambda, not the test.
    const auto writeEntries = [&](int32_t version, int32_t count, int written,
                                  storage::SaveFileOptions options) {
        storage::SaveFileWriter w(std::move(options));
        w.WriteInt32(version);
        w.WriteInt32(count);
        for (int i = 0; i < written; ++i) WriteEntry(w, std::to_string(i));
        ASSERT_EQ(w.Save(path), storage::SaveFileResult::Ok);
    };
    // A count of 1500 is cut to 1000 entries. A negative count or version 2 loads successfully as
    // an empty registry. With 3 promised and 1 written the load fails, yet the first entry stays.
    // A wrong password, plain data, truncation and damage are all reported when the reader is
    // created, before any entry gets in.
    const Case cases[] = {
        {"missing", [] {}, false, 0, "StorageManager.LoadStoredAssetDescriptions.3: File does not exist"},
        {"two entries", [&] { writeEntries(3, 2, 2, RegistryOptions()); }, true, 2, ""},
        {"count 1500", [&] { writeEntries(3, 1500, 1500, RegistryOptions()); }, true, 1000, ""},
        {"negative count", [&] { writeEntries(3, -3, 1, RegistryOptions()); }, true, 0, ""},
        {"version 2", [&] { writeEntries(2, 2, 2, RegistryOptions()); }, true, 0, ""},
        {"fewer entries than counted", [&] { writeEntries(3, 3, 1, RegistryOptions()); }, false, 1,
         "StorageManager.LoadStoredAssetDescriptions.2: Reader read error"},
        {"another password",
         [&] { writeEntries(3, 2, 2, storage::SaveFileOptions::Encrypted("another password")); }, false, 0,
         "StorageManager.LoadStoredAssetDescriptions.1: Reader create error"},
        {"plain instead of encrypted", [&] { writeEntries(3, 2, 2, storage::SaveFileOptions::Plain()); },
         false, 0, "Reader create error"},
        {"truncated",
         [&] {
             writeEntries(3, 2, 2, RegistryOptions());
             Bytes b = ReadBytes(path);
             // Half of a file that was valid a moment ago, so the length is the only thing wrong
             // with it.
             b.resize(b.size() / 2);
             storage::Files::WriteAtomic(path, b);
         },
         false, 0, "Reader create error"},
        {"damaged",
         [&] {
             writeEntries(3, 2, 2, RegistryOptions());
             Bytes b = ReadBytes(path);
             // Flips a single bit in the twentieth byte from the end. The length stays right, so
             // only a check of the content can notice the change.
             b[b.size() - 20] ^= 0x40;
             storage::Files::WriteAtomic(path, b);
         },
         false, 0, "Reader create error"},
        {"foreign", [&] { WriteFile(path, "<registry><asset id=\"1\"/></registry>"); }, false, 0,
         "Reader create error"},
        {"unknown names",
         [&] {
             storage::SaveFileWriter w(RegistryOptions());
             w.WriteInt32(3);
             w.WriteInt32(1);
             // Neither the format nor the container is a known name. The entry is kept all the
             // same, and the load succeeds with a message in the log.
             WriteEntry(w, "9", "Hologram", "Cloud");
             ASSERT_EQ(w.Save(path), storage::SaveFileResult::Ok);
         },
         true, 1, "Unknown enum string [Hologram]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the case before left behind; the "missing" case writes nothing itself and
        // needs the path to be free.
        storage::Files::Remove(path);
        c.write();
        // Cleared after the case has written its file, so that only lines from the load are
        // examined.
        mEnvironment.LogLines().Clear();
        EXPECT_EQ(mStorage->LoadStoredAssetDescriptions(), c.loaded);
        // All cases share one manager. The negative count follows a load of 1000 entries and has
        // to give 0, so a load replaces the registry instead of adding to it.
        EXPECT_EQ(mStorage->GetNumStoredAssets(), c.entries);
        if (c.logged.empty()) {
            EXPECT_FALSE(mEnvironment.LogLines().Contains("StorageManager"));
        } else {
            EXPECT_TRUE(mEnvironment.LogLines().Contains(c.logged));
        }
    }
}

TEST_F(StorageManagerTest, SavedEntriesReadBackFieldForField) {
    // The folder in front of the backslash is dropped; the name that comes back is only "Drill
    // 4.3px".
    StoredAsset a = Asset("41", Format_::Playbook, "Plays\\Drill 4.3px");
    a.SetServerLocation("https://example.invalid/assets/41");
    a.SetLocalLocation("somewhere");
    a.SetLocalStorageContainer(Container::StandAloneFile);
    a.SetDateLastUsed("2024-03-01T14:05:09.1234567+01:00");
    // Five billion is above 4294967295, the largest 32-bit value, so the size has to travel as 64
    // bits.
    a.SetSizeInBytes(5'000'000'000);
    ASSERT_EQ(mStorage->RegisterAsset(&a, Scope::CreateIfDoesNotExist), StorageManager::ErrorsEnum::Success);
    mStorage->SaveStoredAssetDescriptions();
    // Loading replaces the entries in memory, so the values checked below come from the file and
    // not from the registration above.
    ASSERT_TRUE(mStorage->LoadStoredAssetDescriptions());
    const auto back = mStorage->GetAssetFromID("41");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetAssetFileName(), "Drill 4.3px");
    EXPECT_EQ(back->GetAssetName(), "Asset 41");
    EXPECT_EQ(back->GetDateLastUsed(), "2024-03-01T14:05:09.1234567+01:00");
    EXPECT_EQ(back->GetFileFormat(), Format_::Playbook);
    EXPECT_EQ(back->GetLocalFileName(), "41.3px");
    EXPECT_EQ(back->GetLocalLocation(), "somewhere");
    EXPECT_EQ(back->GetLocalStorageContainer(), Container::StandAloneFile);
    EXPECT_EQ(back->GetServerLocation(), "https://example.invalid/assets/41");
    EXPECT_EQ(back->GetSizeInBytes(), 5'000'000'000);
    EXPECT_EQ(back->GetVersion(), "20240101000000");
    EXPECT_EQ(back->GetServerVersion(), "");  // not stored
    EXPECT_FALSE(back->GetAvailable());
    // The password is in the options, never in the path that may be logged.
    EXPECT_EQ(mStorage->BuildFileNameStringWithFeatures().mPath, RegistryPath());
}

TEST_F(StorageManagerTest, AFileOfMoreThanAThousandEntriesKeepsTheMostRecentlyUsed) {
    for (int i = 0; i < 1005; ++i) {
        StoredAsset a = Asset(std::to_string(i), Format_::Image, "p.png");
        ASSERT_EQ(mStorage->RegisterAsset(&a, Scope::CreateIfDoesNotExist),
                  StorageManager::ErrorsEnum::Success);
    }
    const std::vector<std::string> used = {"0", "1", "2"};
    // Reserving counts as use. It moves the three oldest registrations ahead of the others when
    // the save has to choose which entries to keep.
    mStorage->ReserveAssets(&used);
    mStorage->SaveStoredAssetDescriptions();
    ASSERT_TRUE(mStorage->LoadStoredAssetDescriptions());
    EXPECT_EQ(mStorage->GetNumStoredAssets(), 1000);
    for (const char* id : {"0", "1", "2", "1004"}) EXPECT_TRUE(mStorage->HasStoredAsset(id)) << id;
    // Five of the 1005 entries have to go. Asset 3 is the earliest registration that was not
    // reserved, and it is among them.
    EXPECT_FALSE(mStorage->HasStoredAsset("3"));
    EXPECT_EQ(mStorage->GetAssetFromIndex(0)->GetAssetID(), "0");  // registration order is kept
}

// ---- Registration ------------------------------------------------------------------------------

TEST_F(StorageManagerTest, RegistrationActsByItsScope) {
    struct Case {
        Scope scope;
        std::string expectedName;
        std::string expectedServerLocation;
        std::string expectedVersion;
        // Position in the registry. Asset 7 is registered first and 8 second, so 7 stays at 0
        // unless it is deleted and added again behind 8.
        int expectedIndex;
    };
    // Only the overwriting scope replaces name and version, and it moves the entry to index 1. The
    // two scopes that update server data change the server location but keep the version. Filling
    // in leaves the old location alone, because that field was not empty.
    const Case cases[] = {
        {Scope::CreateIfDoesNotExist, "old name", "old location", "1", 0},
        {Scope::FillInMissingData, "old name", "old location", "1", 0},
        {Scope::FillInMissingDataAndUpdateServerData, "old name", "new location", "1", 0},
        {Scope::DeleteExisingAndOverwrite, "new name", "new location", "2", 1},
        {Scope::UpdateServerDataOnly, "old name", "new location", "1", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.scope));
        // Each case needs an empty registry, or the indexes would depend on the scopes tried
        // before it.
        mStorage->ResetStorageManager();
        StoredAsset old = Asset("7", Format_::Playbook, "a.3px", "1");
        old.SetAssetName("old name");
        old.SetServerLocation("old location");
        old.SetServerVersion("10");
        // The description is the one field left blank, so it shows whether a scope fills gaps.
        old.SetAssetDescription("");
        StoredAsset other = Asset("8", Format_::Image, "b.png");
        ASSERT_EQ(mStorage->RegisterAsset(&old, Scope::CreateIfDoesNotExist),
                  StorageManager::ErrorsEnum::Success);
        ASSERT_EQ(mStorage->RegisterAsset(&other, Scope::CreateIfDoesNotExist),
                  StorageManager::ErrorsEnum::Success);

        StoredAsset update = Asset("7", Format_::Playbook, "a.3px", "2");
        update.SetAssetName("new name");
        update.SetServerLocation("new location");
        update.SetServerVersion("20");
        update.SetAssetDescription("described");
        ASSERT_EQ(mStorage->RegisterAsset(&update, c.scope), StorageManager::ErrorsEnum::Success);
        const auto entry = mStorage->GetAssetFromID("7");
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->GetAssetName(), c.expectedName);
        EXPECT_EQ(entry->GetServerLocation(), c.expectedServerLocation);
        EXPECT_EQ(entry->GetVersion(), c.expectedVersion);
        EXPECT_EQ(mStorage->GetAssetFromIndex(c.expectedIndex)->GetAssetID(), "7");
        // Overwriting counts here too, because the new record arrives whole, with its description.
        // UpdateServerDataOnly leaves the gap open.
        const bool filled = c.scope != Scope::CreateIfDoesNotExist && c.scope != Scope::UpdateServerDataOnly;
        EXPECT_EQ(entry->GetAssetDescription(), filled ? "described" : "");
        // No scope may add a second entry for the same id; the two are assets 7 and 8.
        EXPECT_EQ(mStorage->GetNumStoredAssets(), 2);
    }
}

TEST_F(StorageManagerTest, RegistrationRefusesIncompleteRecordsAndFillsBlankVersions) {
    StoredAsset noName = Asset("7", Format_::Playbook, "a.3px");
    // A name made only of blanks counts as no name.
    noName.SetAssetName(" ");
    EXPECT_EQ(mStorage->RegisterAsset(&noName, Scope::CreateIfDoesNotExist),
              StorageManager::ErrorsEnum::InvalidParameters);
    StoredAsset badFormat = Asset("7", static_cast<Format_>(40), "a.3px");
    EXPECT_EQ(mStorage->RegisterAsset(&badFormat, Scope::CreateIfDoesNotExist),
              StorageManager::ErrorsEnum::InvalidParameters);
    StoredAsset good = Asset("7", Format_::Playbook, "a.3px", "");
    // The record itself is valid apart from its blank version, which the registration below
    // accepts, so the scope value 9 is the reason for the refusal.
    EXPECT_EQ(mStorage->RegisterAsset(&good, static_cast<Scope>(9)),
              StorageManager::ErrorsEnum::InvalidParameters);
    EXPECT_EQ(mStorage->RegisterAsset(nullptr, Scope::CreateIfDoesNotExist),
              StorageManager::ErrorsEnum::InvalidParameters);
    EXPECT_EQ(mStorage->GetNumStoredAssets(), 0);

    good.SetAvailable(true);
    EXPECT_EQ(mStorage->RegisterAsset(&good, Scope::CreateIfDoesNotExist),
              StorageManager::ErrorsEnum::Success);
    // The blank versions are filled in on the caller's object, so registering can change the
    // record that was passed in.
    EXPECT_EQ(good.GetVersion(), "0");
    EXPECT_EQ(good.GetServerVersion(), "0");
    EXPECT_FALSE(mStorage->GetAssetFromID("7")->GetAvailable());  // a stateless copy went in
}

TEST_F(StorageManagerTest, LookUpsHandOutCopiesThatNeverChangeTheRegistry) {
    StoredAsset a = Asset("7", Format_::Playbook, "Drill.3px");
    mStorage->RegisterAsset(&a, Scope::CreateIfDoesNotExist);
    auto copy = mStorage->GetAssetFromID("7");
    ASSERT_TRUE(copy);
    // These changes go to the local copy only. To change the registry itself a caller has to use
    // the manager's methods, such as ReserveAssets below.
    copy->SetReserved(true);
    copy->SetAssetName("changed");
    EXPECT_FALSE(mStorage->GetAssetFromID("7")->GetReserved());
    EXPECT_EQ(mStorage->GetAssetFromID("7")->GetAssetName(), "Asset 7");

    // The folder in "x/Drill.3px" is ignored for the comparison, but the extension has to match
    // when Compare is asked for.
    EXPECT_TRUE(mStorage->GetAssetFromFileName("x/Drill.3px", Format_::Playbook,
                                               StorageManager::ExtensionComparisonEnum::Compare));
    EXPECT_FALSE(mStorage->GetAssetFromFileName("Drill.3tx", Format_::Playbook,
                                                StorageManager::ExtensionComparisonEnum::Compare));
    // With Ignore only the base name Drill counts, so .3tx finds the .3px entry. The format has to
    // match in any case, as the next check shows for an image.
    EXPECT_TRUE(mStorage->GetAssetFromFileName("Drill.3tx", Format_::Playbook,
                                               StorageManager::ExtensionComparisonEnum::Ignore));
    EXPECT_FALSE(mStorage->GetAssetFromFileName("Drill.3px", Format_::Image,
                                                StorageManager::ExtensionComparisonEnum::Compare));
    EXPECT_TRUE(mStorage->GetAssetFromFileBaseName("Drill", Format_::Playbook));
    // A blank id, a negative index and the index just past the single entry all give an empty
    // result.
    EXPECT_FALSE(mStorage->GetAssetFromID(" "));
    EXPECT_FALSE(mStorage->GetAssetFromIndex(-1));
    EXPECT_FALSE(mStorage->GetAssetFromIndex(1));

    // The empty id matches nothing and does not keep the 7 beside it from being reserved.
    const std::vector<std::string> ids = {"7", ""};
    mStorage->ReserveAssets(&ids);
    EXPECT_TRUE(mStorage->GetAssetFromID("7")->GetReserved());
    mStorage->ReleaseAllAssets();
    EXPECT_FALSE(mStorage->GetAssetFromID("7")->GetReserved());
    // A null list is accepted; there is no result to check beyond the call returning.
    mStorage->SetAssetReservation(nullptr, true);
}

// ---- Downloaded files --------------------------------------------------------------------------

TEST_F(StorageManagerTest, PicturesAndAudioAreWrittenAsTheyCameEverythingElseEncrypted) {
    const Bytes data = {'P', 'N', 'G', 1, 2, 3, 4, 5};
    StoredAsset image = Asset("10", Format_::Image, "photo.png");
    Store(&image, data);
    EXPECT_EQ(ReadBytes(mEnvironment.DataFile("10.png")), data);

    StoredAsset playbook = Asset("11", Format_::Playbook, "drill.3px");
    Store(&playbook, data);
    const Bytes written = ReadBytes(mEnvironment.DataFile("11.3px"));
    // The eight bytes grow to sixteen through the padding of the cipher, so file size and data
    // size differ for encrypted formats.
    EXPECT_EQ(written.size(), 16u);
    const EncryptionKey* key = nullptr;
    EncryptionKeyManager::Instance()->GetKey(
        EncryptionKeyManager::GetDefaultLocalStorageResident128BitKeyID(), key);
    std::optional<Bytes> plain;
    // The same key is passed as key and as initialization vector. The assertion is fatal because
    // the next line reads the optional, which a failed decryption might leave empty.
    ASSERT_EQ(EncryptionDecryption::DecryptBytes(written, key, key, plain),
              EncryptionDecryption::ErrorCodeEnum::None);
    EXPECT_EQ(*plain, data);

    const auto entry = mStorage->GetAssetFromID("11");
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->GetAvailable());
    EXPECT_EQ(entry->GetLocalStorageContainer(), Container::StandAloneFile);
    // The registry records the size of the data that came in, 8, not the 16 bytes on disk.
    EXPECT_EQ(entry->GetSizeInBytes(), 8);
    EXPECT_TRUE(storage::Files::Exists(RegistryPath()));
    // The total adds up registered sizes, 8 for the image and 8 for the playbook. The files
    // themselves take 8 + 16 = 24 bytes.
    EXPECT_EQ(mStorage->GetTotalLocalStorageInBytes(), 16);
}

TEST_F(StorageManagerTest, AnUnknownFormatIsTakenFromTheFileNamesExtension) {
    // The extension is in capitals, so the recognition of the format has to ignore case.
    StoredAsset technique = Asset("12", Format_::Unknown, "x.3FB");
    technique.SetLocalFileName("12.3fb");
    Store(&technique, Bytes{1, 2, 3});
    // The detected format is written back into the caller's object, and so is the container usual
    // for that format.
    EXPECT_EQ(technique.GetFileFormat(), Format_::Technique);
    EXPECT_EQ(technique.GetLocalStorageContainer(), Container::AssetBundle);
    // Written as a file of its own, so that is what the registry records.
    EXPECT_EQ(mStorage->GetAssetFromID("12")->GetLocalStorageContainer(), Container::StandAloneFile);
}

TEST_F(StorageManagerTest, AFailedWriteRegistersNothingNewAndKeepsTheOldVersion) {
    StoredAsset old = Asset("20", Format_::Playbook, "drill.3px", "20230101000000");
    Store(&old, Bytes{1, 2, 3});
    ASSERT_TRUE(mStorage->GetAssetFromID("20")->GetAvailable());
    // Taken after the successful download, to compare with the registry file once the second one
    // has failed.
    const Bytes registryBefore = ReadBytes(RegistryPath());

    // The file can no longer be replaced (its name is taken by a folder).
    storage::Files::Remove(mEnvironment.DataFile("20.3px"));
    std::filesystem::create_directory(mEnvironment.DataFile("20.3px"));
    StoredAsset newer = Asset("20", Format_::Playbook, "drill.3px", "20240101000000");
    Store(&newer, Bytes{4, 5, 6});

    const auto entry = mStorage->GetAssetFromID("20");
    ASSERT_TRUE(entry);
    // The entry still describes the first version, so the failed update did not reach it, but it
    // no longer counts as available.
    EXPECT_EQ(entry->GetVersion(), "20230101000000");
    EXPECT_FALSE(entry->GetAvailable());
    EXPECT_EQ(ReadBytes(RegistryPath()), registryBefore);
    EXPECT_TRUE(
        mEnvironment.LogLines().Contains("StorageManager.SaveAndRegisterAsFile.1: Error saving file ["));

    StoredAsset fresh = Asset("21", Format_::Playbook, "drill.3px");
    // Without a local file name there is nowhere to write the bytes, and an asset that was not
    // written is not registered.
    fresh.SetLocalFileName("");
    Store(&fresh, Bytes{1});
    EXPECT_FALSE(mStorage->HasStoredAsset("21"));
}

TEST_F(StorageManagerTest, IncompleteDownloadsAreIgnored) {
    StoredAsset a = Asset("30", Format_::Image, "p.png");
    // The record is complete here, so the empty data is the only reason to ignore it. The null
    // asset comes next, and then a record with data but no name.
    Store(&a, Bytes{});
    Store(nullptr, Bytes{1});
    a.SetAssetName("");
    Store(&a, Bytes{1});
    EXPECT_EQ(mStorage->GetNumStoredAssets(), 0);
    EXPECT_FALSE(storage::Files::Exists(mEnvironment.DataFile("30.png")));
}

// ---- Start-up validation -----------------------------------------------------------------------

TEST_F(StorageManagerTest, ValidationFindsEachEntryInAFileABundleOrAResourceOrDropsIt) {
    // Sixteen characters, so that the size found by the validation can be checked at the end.
    WriteFile(mEnvironment.DataFile("1.3px"), "0123456789abcdef");
    WriteFile(mEnvironment.ResourcesPath() + "/Audio/Whistle.mp3", "ID3");
    // A technique's file sits in a folder of its own name below the technique directory, so the
    // name appears twice in the path.
    WriteFile(mEnvironment.ResourcesPath() +
                  "/Techniques-LegacyRig-WithControllers/SpinTurn_G_blu/SpinTurn_G_blu.glb",
              "glTF");
    // This file lies one level above Plays/Models, the folder for models. If asset 7 were kept,
    // the search would have left its folder.
    WriteFile(mEnvironment.ResourcesPath() + "/Plays/secret.gltf", "outside");
    struct Case {
        StoredAsset asset;
        bool kept;
        Container container;
    };
    // The vector is not const because RegisterAsset takes a pointer to an asset that it may
    // modify.
    std::vector<Case> cases;
    cases.push_back({Asset("1", Format_::Playbook, "drill.3px"), true, Container::StandAloneFile});
    cases.push_back({Asset("2", Format_::PlaybookModel, "SoccerBall.fbx"), true, Container::AssetBundle});
    cases.push_back({Asset("3", Format_::Audio, "Whistle.mp3"), true, Container::ResourceFolder});
    // This technique is not bundled according to the lookup, so only the .glb file written above
    // can save it. Its own extension, .3tx, plays no part in the search.
    cases.push_back({Asset("4", Format_::Technique, "SpinTurn_G_blu.3tx"), true, Container::ResourceFolder});
    cases.push_back(
        {Asset("5", Format_::Technique, "SpinTurn_B_blu.3tx"), false, Container::Unknown});  // no collection
    cases.push_back({Asset("6", Format_::Playbook, "gone.3px"), false, Container::Unknown});
    cases.push_back({Asset("7", Format_::PlaybookModel, "secret.fbx"), false, Container::Unknown});
    cases.push_back(
        {Asset("8", Format_::PlaybookModel, "...gltf"), false, Container::Unknown});  // base name ".."
    for (Case& c : cases)
        ASSERT_EQ(mStorage->RegisterAsset(&c.asset, Scope::CreateIfDoesNotExist),
                  StorageManager::ErrorsEnum::Success);

    // Validation settles both where an asset is found and whether it may stay; an entry found
    // nowhere is removed, not just marked as unavailable.
    mStorage->ValidateStoredFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asset.GetAssetID());
        const auto entry = mStorage->GetAssetFromID(c.asset.GetAssetID());
        // Fatal on a mismatch, since the checks below would make no sense for an entry in the
        // wrong state.
        ASSERT_EQ(entry.has_value(), c.kept);
        if (!entry) continue;
        EXPECT_TRUE(entry->GetAvailable());
        EXPECT_EQ(entry->GetLocalStorageContainer(), c.container);
    }
    // The record was registered without a size, so the 16 comes from the file on disk.
    EXPECT_EQ(mStorage->GetAssetFromID("1")->GetSizeInBytes(), 16);
}

TEST_F(StorageManagerTest, ResourcePathsRefuseNamesThatWouldLeaveTheirFolder) {
    // The embedded null needs the explicit length 3; without it the string would end after the
    // first letter and become an ordinary name.
    const std::pair<std::string, bool> cases[] = {
        {"Cone", true},
        {"..", false},
        {".", false},
        {"", false},
        {"a\\b", false},
        {"a/b", false},
        {std::string("a\0b", 3), false},
        {"tab\there", false},
    };
    for (const auto& [name, accepted] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(StorageManager::GetResourcePath(Format_::PlaybookModel, name).has_value(), accepted);
        // One flag serves both checks because Cone, the only acceptable name, is also in the model
        // bundle.
        EXPECT_EQ(mStorage->IsAssetAvailableInAssetBundle(name, Format_::PlaybookModel), accepted);
    }
    // The path repeats the technique's name, first as folder and then as file, and carries no
    // extension.
    EXPECT_EQ(StorageManager::GetResourcePath(Format_::Technique, "SpinTurn_B_blu"),
              "Techniques-LegacyRig-WithControllers/SpinTurn_B_blu/SpinTurn_B_blu");
    // Documents have no resource folder, so even a harmless name gives no path.
    EXPECT_FALSE(StorageManager::GetResourcePath(Format_::Document, "x"));
    EXPECT_EQ(StorageManager::GetResourceDirectory(Format_::GameConfiguration), "GameAndConfiguration");
}

// ---- Built-in assets ---------------------------------------------------------------------------

TEST_F(StorageManagerTest, RegisteredModelsAndTechniquesAreLinkedToTheirBuiltInOnes) {
    StoredAsset model = Asset("50", Format_::PlaybookModel, "ball.fbx");
    StoredAsset technique = Asset("51", Format_::Technique, "spin.3tx");
    mStorage->RegisterAsset(&model, Scope::CreateIfDoesNotExist);
    mStorage->RegisterAsset(&technique, Scope::CreateIfDoesNotExist);

    // The built-in name is given explicitly, so the entry's own file name, ball.fbx, does not have
    // to resemble it.
    EXPECT_TRUE(mStorage->AssociateResourceFileBaseNameToAssetID("50", "SoccerBall", Format_::PlaybookModel));
    auto entry = mStorage->GetAssetFromID("50");
    EXPECT_EQ(entry->GetLocalLocation(), "Plays/Models/SoccerBall");
    EXPECT_EQ(entry->GetLocalStorageContainer(), Container::AssetBundle);
    EXPECT_TRUE(entry->GetAvailable());

    EXPECT_TRUE(mStorage->AssociateResourceFileBaseNameToAssetID("51", "SpinTurn_B_blu", Format_::Technique));
    // The stored location ends at the technique's folder. GetResourcePath goes one level deeper,
    // so the two texts are not interchangeable.
    EXPECT_EQ(mStorage->GetAssetFromID("51")->GetLocalLocation(),
              "Techniques-LegacyRig-WithControllers/SpinTurn_B_blu");

    EXPECT_FALSE(mStorage->AssociateResourceFileBaseNameToAssetID("51", "SpinTurn_G_blu",
                                                                  Format_::Technique));  // no bundle file
    EXPECT_FALSE(mStorage->AssociateResourceFileBaseNameToAssetID(
        "50", "Mannequin", Format_::PlaybookModel));  // not in the bundle
    // The model exists, but asset 99 was never registered, and linking does not create an entry.
    EXPECT_FALSE(
        mStorage->AssociateResourceFileBaseNameToAssetID("99", "SoccerBall", Format_::PlaybookModel));
    EXPECT_FALSE(
        mStorage->AssociateResourceFileBaseNameToAssetID("50", "../SoccerBall", Format_::PlaybookModel));
}

TEST_F(StorageManagerTest, AnUnregisteredBuiltInResourceIsRegisteredAndSaved) {
    // The file name equals a name in the audio list, and that match is what makes the asset
    // eligible.
    StoredAsset sound = Asset("60", Format_::Audio, "ButtonSound00");
    EXPECT_TRUE(mStorage->RegisterUnregisteredAssetByFileBaseName(&sound));
    const auto entry = mStorage->GetAssetFromID("60");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->GetLocalLocation(), "Audio/ButtonSound00");
    EXPECT_EQ(entry->GetLocalStorageContainer(), Container::ResourceFolder);
    EXPECT_TRUE(entry->GetAvailable());
    // Nothing here asks for a save or steps the engine, so the method writes the registry itself,
    // unlike a download, which waits.
    EXPECT_TRUE(storage::Files::Exists(RegistryPath()));

    StoredAsset unknown = Asset("61", Format_::Audio, "Trumpet");
    EXPECT_FALSE(mStorage->RegisterUnregisteredAssetByFileBaseName(&unknown));
    EXPECT_TRUE(mEnvironment.LogLines().Contains(
        "StorageManager.RegisterUnregisteredAssetByName: Asset not found [Trumpet]"));
    // The name is in the audio list only. The lookup has no list for images, so the format takes
    // part in the search.
    StoredAsset image = Asset("62", Format_::Image, "ButtonSound00");
    EXPECT_FALSE(mStorage->RegisterUnregisteredAssetByFileBaseName(&image));
}

// ---- Clearing ----------------------------------------------------------------------------------

TEST_F(StorageManagerTest, ClearingDeletesOnlyTheAppsOwnDownloads) {
    StoredAsset playbook = Asset("70", Format_::Playbook, "drill.3px");
    StoredAsset image = Asset("71", Format_::Image, "photo.png");
    Store(&playbook, Bytes{1, 2});
    Store(&image, Bytes{3, 4});
    // The base name 70 is a registered id, so this file counts as a download although the entry's
    // own file is 70.3px.
    WriteFile(mEnvironment.DataFile("70.mp3"), "an orphan of a registered asset");
    WriteFile(mEnvironment.DataFile("song.mp3"), "the user's own");
    // "song" is no registered id. The extension alone does not make a file the app's own, so this
    // one has to survive.
    WriteFile(mEnvironment.DataFile("mixtape.unk"), "the user's own");
    WriteFile(mEnvironment.DataFile("notes.txt"), "the user's own");
    const std::string stateFile = mEnvironment.DataFile("QLMKUSState.qlm");
    WriteFile(stateFile, "state");

    mStorage->ClearAllDownloadedAssets(true);
    for (const char* gone : {"70.3px", "71.png", "70.mp3"})
        EXPECT_FALSE(storage::Files::Exists(mEnvironment.DataFile(gone))) << gone;
    for (const char* kept : {"song.mp3", "mixtape.unk", "notes.txt", "QLMSAState.qzv", "QLMKUSState.qlm"})
        EXPECT_TRUE(storage::Files::Exists(mEnvironment.DataFile(kept))) << kept;
    // Clearing removes the files and not the records: both entries stay, unavailable, and no
    // longer add to the storage total.
    EXPECT_EQ(mStorage->GetNumStoredAssets(), 2);
    EXPECT_FALSE(mStorage->GetAssetFromID("70")->GetAvailable());
    EXPECT_EQ(mStorage->GetTotalLocalStorageInBytes(), 0);
}

TEST_F(StorageManagerTest, ClearingWithReservationsSparesTheReservedFiles) {
    StoredAsset used = Asset("80", Format_::Playbook, "drill.3px");
    StoredAsset other = Asset("81", Format_::Playbook, "other.3px");
    Store(&used, Bytes{1});
    Store(&other, Bytes{2});
    const std::vector<std::string> ids = {"80"};
    mStorage->ReserveAssets(&ids);
    // With false the reservation of asset 80 protects its file. Asset 81 was downloaded the same
    // way but never reserved, so it goes.
    mStorage->ClearAllDownloadedAssets(false);
    EXPECT_TRUE(storage::Files::Exists(mEnvironment.DataFile("80.3px")));
    EXPECT_TRUE(mStorage->GetAssetFromID("80")->GetAvailable());
    EXPECT_FALSE(storage::Files::Exists(mEnvironment.DataFile("81.3px")));
}

TEST_F(StorageManagerTest, ResetEmptiesTheRegistryAndDeletesItsFile) {
    StoredAsset a = Asset("90", Format_::Playbook, "drill.3px");
    Store(&a, Bytes{1});
    ASSERT_TRUE(storage::Files::Exists(RegistryPath()));
    // The method returns false here although the reset does its work, as the following checks
    // show.
    EXPECT_FALSE(mStorage->ResetStorageManager());
    EXPECT_EQ(mStorage->GetNumStoredAssets(), 0);
    EXPECT_FALSE(storage::Files::Exists(RegistryPath()));
    EXPECT_FALSE(storage::Files::Exists(mEnvironment.DataFile("90.3px")));
    EXPECT_TRUE(mStorage->FindResourceAssetByFileBaseName("Cone", Format_::PlaybookModel));  // lists stay
}

TEST_F(StorageManagerTest, StartingRemovesOnlyRegisteredModelFilesAndValidatesTheRest) {
    StoredAsset model = Asset("100", Format_::PlaybookModel, "Cone.fbx");
    StoredAsset playbook = Asset("101", Format_::Playbook, "drill.3px");
    Store(&model, Bytes{1});
    Store(&playbook, Bytes{2});
    // The same asset's file with its extension in capitals. On a file system that ignores case
    // this overwrites 100.fbx, and the checks below hold either way.
    WriteFile(mEnvironment.DataFile("100.FBX"), "older download");
    WriteFile(mEnvironment.DataFile("house.fbx"), "the user's own");

    mStorage->LoadStoredAssetDescriptions();
    EXPECT_EQ(mStorage->GetNumStoredAssets(), 2);
    mStorage->RemoveFBXFilesFromLocalStorage();
    // Validation follows the removal, so it meets the model without its file and finds it in the
    // bundle by the base name Cone.
    mStorage->ValidateStoredFiles();
    EXPECT_FALSE(storage::Files::Exists(mEnvironment.DataFile("100.fbx")));
    EXPECT_FALSE(storage::Files::Exists(mEnvironment.DataFile("100.FBX")));
    EXPECT_TRUE(storage::Files::Exists(mEnvironment.DataFile("house.fbx")));
    // The model is in the collection, so it stays, now as a bundle asset.
    EXPECT_EQ(mStorage->GetAssetFromID("100")->GetLocalStorageContainer(), Container::AssetBundle);
    EXPECT_EQ(mStorage->GetAssetFromID("101")->GetLocalStorageContainer(), Container::StandAloneFile);
}

TEST_F(StorageManagerTest, ResourceListFilesRoundTrip) {
    const std::string path = mEnvironment.DataFile("list.txt");
    // The last name is empty and has to survive the round trip like the others, and so does the
    // blank inside "Soccer Ball".
    const std::vector<std::string> names = {"Cone", "Soccer Ball", ""};
    StorageManager::SaveResourceList(path, &names);
    // Loading appends to the list: one name already there and three from the file make four.
    std::vector<std::string> back = {"already"};
    ASSERT_TRUE(StorageManager::LoadResourceList(path, &back));
    EXPECT_EQ(back, (std::vector<std::string>{"already", "Cone", "Soccer Ball", ""}));
    EXPECT_FALSE(StorageManager::LoadResourceList(mEnvironment.DataFile("none.txt"), &back));
    EXPECT_FALSE(StorageManager::LoadResourceList(path, nullptr));
}

TEST_F(StorageManagerTest, TheStartUpStepFollowsThePattern) {
    StorageManagerInitializationStep step;
    EXPECT_EQ(step.GetStartupMessage(), "StorageManagerInitializationStep");
    // The fixture has stored no asset at this point, so the step has to succeed without any saved
    // entries.
    EXPECT_TRUE(step.Initialize());
    EXPECT_EQ(step.GetSuccessMessage(), "StorageManager initialized");
}

}  // namespace
}  // namespace kelv

namespace kelv {
namespace {

TEST(StorageManagerFrames, DownloadsAreRecordedByOneRegistryWriteAfterTheirBytesAreOnDisk) {
    // A plain TEST has no fixture, so the environment is declared here before the engine and is
    // destroyed after it.
    PersistenceEnvironment environment;
    Engine engine;
    StorageManager::SetContentLookup(std::make_shared<FakeContentLookup>());
    StorageManager* storage = StorageManager::Instance();
    ASSERT_NE(storage, nullptr);
    engine.Step(0.125f);  // Start: a first run writes the empty registry during start-up
    const std::string registry = environment.DataFile("QLMSAState.qzv");
    ASSERT_TRUE(storage::Files::Exists(registry));

    StoredAsset a = Asset("200", Format_::Playbook, "a.3px");
    StoredAsset b = Asset("201", Format_::Image, "b.png");
    // Both calls write their file at once but only note that the registry needs saving, so several
    // downloads can share one write.
    storage->SaveAndRegisterAsFile(&a, Bytes{1, 2});
    storage->SaveAndRegisterAsFile(&b, Bytes{3, 4});
    EXPECT_TRUE(storage->IsRegistrySavePending());
    EXPECT_TRUE(storage::Files::Exists(environment.DataFile("200.3px")));  // bytes first
    engine.Step(0.125f);  // within half a second of the last write: still waiting
    EXPECT_TRUE(storage->IsRegistrySavePending());
    // Three more steps bring the time to 4 x 0.125 = 0.5 seconds. These values are exact in
    // binary, so the sum meets the half second without rounding.
    for (int i = 0; i < 3; ++i) engine.Step(0.125f);
    EXPECT_FALSE(storage->IsRegistrySavePending());

    // The load replaces what is in memory, so finding both ids proves that they are in the file.
    storage->LoadStoredAssetDescriptions();  // what the next start would read
    EXPECT_TRUE(storage->GetAssetFromID("200"));
    EXPECT_TRUE(storage->GetAssetFromID("201"));
    // There is no TearDown here, so the static lookup has to be cleared by hand, while the engine
    // still exists.
    StorageManager::SetContentLookup(nullptr);
}

}  // namespace
}  // namespace kelv
