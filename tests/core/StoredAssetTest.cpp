/*
 * Checks an asset record through its public calls: file names derived from paths and formats,
 * words turned into enum values, gaps filled from another record, and what copies and moves keep.
 * FullRecord supplies the source for the merge and copy tests; the others start from an empty
 * record or call static converters. Serial numbers and the log outlive a single record, so tests
 * compare serials with each other and remove their log sink.
 */
#include "core/StoredAsset.h"
#include "platform/log/Log.h"

#include <gtest/gtest.h>
#include <regex>
#include <string>

namespace kelv {
namespace {

using Format_ = StoredAsset::FileFormatEnum;
using Container = StoredAsset::StorageContainerEnum;

// The available flag is state, not data. Setting it to true lets the tests see that filling in
// skips it, a stateless copy drops it and an exact copy keeps it.
StoredAsset FullRecord() {
    StoredAsset a;
    a.SetAssetDescription("A drill");
    a.SetAssetFileName("Drill 4.3px");
    a.SetAssetID("1234");
    a.SetAssetName("Drill 4");
    a.SetDateLastUsed("2024-03-01T14:05:09.1234567+01:00");
    a.SetFileFormat(Format_::Playbook);
    a.SetLocalFileName("1234.3px");
    a.SetLocalLocation("Plays/Playbooks/Drill 4");
    a.SetLocalStorageContainer(Container::StandAloneFile);
    a.SetServerLocation("https://example.invalid/1234");
    a.SetServerVersion("20240301120000");
    a.SetSizeInBytes(77);
    a.SetVersion("20240301120000");
    a.SetAvailable(true);
    return a;
}

TEST(StoredAssetTest, FileNamesKeepOnlyTheirNamePartAndDeriveTheBaseName) {
    StoredAsset a;
    // Both separators are cut, a backslash here and a forward slash below, so this leaves "Drill
    // 4.3px" and the base name "Drill 4".
    a.SetAssetFileName("Plays\\Drill 4.3px");
    EXPECT_EQ(a.GetAssetFileName(), "Drill 4.3px");
    EXPECT_EQ(a.GetAssetFileBaseName(), "Drill 4");
    a.SetLocalFileName("downloads/77.png");
    EXPECT_EQ(a.GetLocalFileName(), "77.png");
    EXPECT_EQ(a.GetLocalFileBaseName(), "77");
    a.SetAssetFileName("README");
    EXPECT_EQ(a.GetAssetFileBaseName(), "README");
}

TEST(StoredAssetTest, LocalFileNamesAreTheIdentifierAndTheFormatsExtension) {
    StoredAsset a;
    a.SetAssetID("77");
    a.SetFileFormat(Format_::Image);
    a.GenerateLocalFileName();
    EXPECT_EQ(a.GetLocalFileName(), "77.png");
    a.SetFileFormat(Format_::Unknown);
    a.GenerateLocalFileName();
    EXPECT_EQ(a.GetLocalFileName(), "77.unk");
    // A blank identifier is replaced by a random version 4 UUID: the third group starts with 4,
    // the fourth with 8, 9, a or b. The format still supplies the ending.
    a.SetAssetID("  ");
    a.SetFileFormat(Format_::Technique);
    a.GenerateLocalFileName();
    EXPECT_TRUE(std::regex_match(
        a.GetLocalFileName(),
        std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.3tx")))
        << a.GetLocalFileName();
    EXPECT_EQ(StoredAsset::GetFileFormatExtensionStringFromEnum(static_cast<Format_>(42)), "unk");
}

// The whole word has to match, case included: a prefix match would turn "sportconfiguration" into
// Game.
TEST(StoredAssetTest, ServerTypeWordsMatchExactly) {
    const std::pair<const char*, Format_> cases[] = {
        {"sport", Format_::Game},
        {"sportconfiguration", Format_::GameConfiguration},
        {"playbook", Format_::Playbook},
        {"Playbook", Format_::Unknown},
        {"technique", Format_::Technique},
        {"model", Format_::PlaybookModel},
        {"", Format_::Unknown},
        {"video", Format_::Unknown},
    };
    for (const auto& [word, format] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(StoredAsset::GetFileFormatEnumFromInternetAPIString(word), format);
    }
}

TEST(StoredAssetTest, EnumerationNamesParseAndAnUnknownNameIsLogged) {
    auto log = std::make_shared<MemoryLogSink>();
    Log::AddSink(log);
    EXPECT_EQ(StoredAsset::GetFileFormatEnumFromFileFormatEnumString("Technique"), Format_::Technique);
    EXPECT_EQ(StoredAsset::GetFileFormatEnumFromFileFormatEnumString(" "), Format_::Unknown);
    EXPECT_EQ(StoredAsset::GetStorageContainerFromEnumString("StandAloneFile"), Container::StandAloneFile);
    // This check has to precede the two unknown names, because it shows that known names and a
    // blank one log nothing.
    EXPECT_TRUE(log->Lines().empty());
    EXPECT_EQ(StoredAsset::GetFileFormatEnumFromFileFormatEnumString("Hologram"), Format_::Unknown);
    EXPECT_EQ(StoredAsset::GetStorageContainerFromEnumString("Cloud"), Container::Unknown);
    // The test's own shared pointer keeps the sink readable after its removal from the log.
    Log::RemoveSink(log);
    EXPECT_TRUE(
        log->Contains("StorageManager.StoredAsset.GetAssetFormatEnumFromAssetFormatEnumString: Unknown enum "
                      "string [Hologram]"));
    EXPECT_TRUE(log->Contains(
        "StorageManager.StoredAsset.GetStorageContainerFromEnumString: Unknown enum string [Cloud]"));
}

// Blank text and a size of -1 count as missing and are replaced by "Drill 4" and 77. A version
// already set stays, even when the other record holds a later one.
TEST(StoredAssetTest, FillInMissingDataTakesOnlyWhatThisRecordLacks) {
    const StoredAsset other = FullRecord();
    StoredAsset a;
    a.SetVersion("20200101000000");
    a.SetAssetName(" \t");
    a.SetSizeInBytes(-1);
    a.SetLocalStorageContainer(Container::ResourceFolder);
    a.FillInMissingData(&other);
    EXPECT_EQ(a.GetVersion(), "20200101000000");
    EXPECT_EQ(a.GetAssetName(), "Drill 4");
    EXPECT_EQ(a.GetSizeInBytes(), 77);
    EXPECT_EQ(a.GetLocalStorageContainer(), Container::ResourceFolder);
    EXPECT_EQ(a.GetFileFormat(), Format_::Playbook);
    EXPECT_EQ(a.GetAssetFileBaseName(), "Drill 4");
    EXPECT_FALSE(a.GetAvailable());  // state is never filled in
}

TEST(StoredAssetTest, StatelessCopiesDropTheStateAndExactCopiesKeepIt) {
    StoredAsset source = FullRecord();
    // Reserving also stamps the source's date of last use, so the fixed date from FullRecord is
    // gone from here on.
    source.SetReserved(true);
    const StoredAsset stateless(&source, StoredAsset::ConstructorOptionsEnum::StatelessCopy);
    EXPECT_FALSE(stateless.GetAvailable());
    EXPECT_FALSE(stateless.GetReserved());
    EXPECT_EQ(stateless.GetVersion(), source.GetVersion());
    EXPECT_EQ(stateless.GetLocalFileBaseName(), "1234");

    const StoredAsset exact(&source, StoredAsset::ConstructorOptionsEnum::ExactCopy);
    EXPECT_TRUE(exact.GetAvailable());
    EXPECT_TRUE(exact.GetReserved());
    EXPECT_NE(exact.GetUniqueID(), source.GetUniqueID());

    const StoredAsset byValue = source;
    EXPECT_TRUE(byValue.GetReserved());
    EXPECT_NE(byValue.GetUniqueID(), source.GetUniqueID());

    // An option outside the named ones acts as a stateless copy, and a null source gives an empty
    // record even for an exact copy.
    const StoredAsset odd(&source, static_cast<StoredAsset::ConstructorOptionsEnum>(7));
    EXPECT_FALSE(odd.GetAvailable());
    const StoredAsset none(nullptr, StoredAsset::ConstructorOptionsEnum::ExactCopy);
    EXPECT_EQ(none.GetAssetID(), "");
}

TEST(StoredAssetTest, ReservingStampsTheDateOfLastUseInTheRoundTripFormat) {
    StoredAsset a;
    // The setter keeps text that is no date, so "before" reveals any later write: releasing leaves
    // it alone, reserving replaces it.
    a.SetDateLastUsed("before");
    a.SetReserved(false);
    EXPECT_EQ(a.GetDateLastUsed(), "before");
    a.SetReserved(true);
    EXPECT_TRUE(
        std::regex_match(a.GetDateLastUsed(),
                         std::regex("\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{7}[+-]\\d{2}:\\d{2}")))
        << a.GetDateLastUsed();
}

TEST(StoredAssetTest, EveryRecordTakesTheNextSerialNumber) {
    const StoredAsset first;
    const StoredAsset second;
    EXPECT_EQ(second.GetUniqueID(), first.GetUniqueID() + 1);
    StoredAsset moved = StoredAsset(first);
    // The number is read before the move, since a move hands it on to the new record, whereas a
    // copy gets a fresh one.
    const int32_t id = moved.GetUniqueID();
    const StoredAsset taken(std::move(moved));
    EXPECT_EQ(taken.GetUniqueID(), id);
}

}  // namespace
}  // namespace kelv
