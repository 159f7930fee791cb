/*
 * Holds the record of one asset: its texts, format, container, size and run-time state, with the
 * rules for copying, merging and naming it. Both copy paths start from Reset; the stateless copy
 * leaves a record unavailable and unreserved, and the exact copy adds the state on top. File names
 * go through setters that keep a base name beside each. One table serves the look-ups between
 * formats, file extensions and server words. The unique id belongs to the object and is not among
 * the copied fields.
 */
#include "core/StoredAsset.h"

#include "core/ApplicationConstants.h"
#include "core/VFile.h"
#include "core/VString.h"
#include "platform/crypto/Crypto.h"
#include "platform/log/Log.h"

#include <array>
#include <cstdio>
#include <time.h>

namespace kelv {

// The counter is incremented before it is returned, so starting from 1 the first id handed out is
// 2.
std::atomic<int32_t> StoredAsset::mCurrentUniqueID{1};

namespace {

using Format_ = StoredAsset::FileFormatEnum;

struct FormatRow {
    Format_ format;
    std::string_view extension;
    std::string_view serverWord;  // empty: the server has no word for it
};

// Unknown has no row, so look-ups that find nothing fall through to their own default. The array
// size must follow the rows: with a larger size than rows, the rest would be zero-valued rows with
// empty texts.
constexpr std::array<FormatRow, 9> kFormats{{
    {Format_::Audio, ApplicationConstants::AudioAssetTypeExtension, "audio"},
    {Format_::Document, ApplicationConstants::DocumentAssetTypeExtension, "document"},
    {Format_::Game, ApplicationConstants::GameAssetTypeExtension, "sport"},
    {Format_::GameConfiguration, ApplicationConstants::GameConfigurationAssetTypeExtension,
     "sportconfiguration"},
    {Format_::Image, ApplicationConstants::ImageAssetTypeExtension, "image"},
    {Format_::PlaybookModel, ApplicationConstants::PlaybookModelAssetTypeExtension, "model"},
    {Format_::Playbook, ApplicationConstants::PlaybookAssetTypeExtension, "playbook"},
    {Format_::Technique, ApplicationConstants::TechniqueAssetTypeExtension, "technique"},
    {Format_::Video, ApplicationConstants::VideoAssetTypeExtension, ""},
}};

bool IsBlank(const std::string& text) { return VString::IsBlank(text); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and copies

StoredAsset::StoredAsset() : mUniqueID(GetNextUniqueID()) { Reset(); }

// A null source gives an empty record. Neither copy function touches mUniqueID, so it is assigned
// here for both options.
StoredAsset::StoredAsset(const StoredAsset* copyFrom, ConstructorOptionsEnum option) {
    if (option == ConstructorOptionsEnum::ExactCopy) {
        ExactCopyFrom(copyFrom);
    } else {
        CopyFrom(copyFrom);
    }
    mUniqueID = GetNextUniqueID();
}

StoredAsset::StoredAsset(const StoredAsset& other) : StoredAsset(&other, ConstructorOptionsEnum::ExactCopy) {}

// Copying begins by clearing the target, so assigning a record to itself would erase it without
// this check. The target keeps its own unique id.
StoredAsset& StoredAsset::operator=(const StoredAsset& other) {
    if (this != &other) ExactCopyFrom(&other);
    return *this;
}

// Clears everything but mUniqueID, so a reused object keeps its identity.
void StoredAsset::Reset() {
    mAssetDescription.clear();
    mAssetFileBaseName.clear();
    mAssetFileName.clear();
    mAssetID.clear();
    mAssetName.clear();
    mAvailable = false;
    mDateLastUsed.clear();
    mFileFormat = FileFormatEnum::Unknown;
    mInstance.Reset();
    mLocalFileBaseName.clear();
    mLocalFileName.clear();
    mLocalLocation.clear();
    mLocalStorageContainer = StorageContainerEnum::Unknown;
    mReserved = false;
    mServerLocation.clear();
    mServerVersion.clear();
    mSizeInBytes = 0;
    mVersion.clear();
}

// The source must be another object, since Reset runs before anything is read. Availability,
// reservation and instance stay at their reset values.
void StoredAsset::CopyFrom(const StoredAsset* copyFrom) {
    Reset();
    if (!copyFrom) return;
    mAssetDescription = copyFrom->mAssetDescription;
    SetAssetFileName(copyFrom->mAssetFileName);
    mAssetID = copyFrom->mAssetID;
    mAssetName = copyFrom->mAssetName;
    mDateLastUsed = copyFrom->mDateLastUsed;
    mFileFormat = copyFrom->mFileFormat;
    SetLocalFileName(copyFrom->mLocalFileName);
    mLocalLocation = copyFrom->mLocalLocation;
    mLocalStorageContainer = copyFrom->mLocalStorageContainer;
    mServerLocation = copyFrom->mServerLocation;
    mServerVersion = copyFrom->mServerVersion;
    mSizeInBytes = copyFrom->mSizeInBytes;
    mVersion = copyFrom->mVersion;
}

void StoredAsset::ExactCopyFrom(const StoredAsset* copyFrom) {
    Reset();
    if (!copyFrom) return;
    CopyFrom(copyFrom);
    // State is set after CopyFrom because that function resets the record again and would wipe it.
    mAvailable = copyFrom->mAvailable;
    mInstance = copyFrom->mInstance;
    SetReserved(copyFrom->mReserved);
}

// Values already present win; only blank texts, Unknown enums and sizes of zero or less are taken
// over. Availability, reservation and instance are left alone.
void StoredAsset::FillInMissingData(const StoredAsset* fromAsset) {
    if (!fromAsset) return;
    if (IsBlank(mAssetDescription)) mAssetDescription = fromAsset->mAssetDescription;
    if (IsBlank(mAssetID)) mAssetID = fromAsset->mAssetID;
    if (IsBlank(mAssetFileName)) SetAssetFileName(fromAsset->mAssetFileName);
    if (IsBlank(mAssetName)) mAssetName = fromAsset->mAssetName;
    if (IsBlank(mDateLastUsed)) mDateLastUsed = fromAsset->mDateLastUsed;
    if (mFileFormat == FileFormatEnum::Unknown) mFileFormat = fromAsset->mFileFormat;
    if (IsBlank(mLocalFileName)) SetLocalFileName(fromAsset->mLocalFileName);
    if (IsBlank(mLocalLocation)) mLocalLocation = fromAsset->mLocalLocation;
    if (mLocalStorageContainer == StorageContainerEnum::Unknown)
        mLocalStorageContainer = fromAsset->mLocalStorageContainer;
    if (IsBlank(mServerLocation)) mServerLocation = fromAsset->mServerLocation;
    if (IsBlank(mServerVersion)) mServerVersion = fromAsset->mServerVersion;
    // A size of 0 with 2048 given becomes 2048, while 512 stays 512.
    if (mSizeInBytes <= 0) mSizeInBytes = fromAsset->mSizeInBytes;
    if (IsBlank(mVersion)) mVersion = fromAsset->mVersion;
}

// ---------------------------------------------------------------------------------------------
// Fields with rules

void StoredAsset::SetAssetFileName(std::string_view value) {
    mAssetFileName = VFile::GetFileName(value);
    // Derived from the stored name rather than from the argument, so the two fields always
    // describe the same file. Assigning mAssetFileName directly would leave the base name stale.
    mAssetFileBaseName = VFile::GetFileNameWithoutExtension(mAssetFileName);
}

void StoredAsset::SetLocalFileName(std::string_view value) {
    mLocalFileName = VFile::GetFileName(value);
    mLocalFileBaseName = VFile::GetFileNameWithoutExtension(mLocalFileName);
}

// Reserving stamps the current time even when the record is already reserved; releasing keeps the
// last date.
void StoredAsset::SetReserved(bool value) {
    mReserved = value;
    if (value) mDateLastUsed = CurrentLocalRoundTripTime();
}

// ---------------------------------------------------------------------------------------------
// Names and mappings

void StoredAsset::GenerateLocalFileName() {
    // A blank identifier gets a generated text for the file name only; mAssetID itself stays
    // blank.
    const std::string id = IsBlank(mAssetID) ? NewGuidText() : mAssetID;
    SetLocalFileName(Format("{0}.{1}", id, GetFileFormatExtensionStringFromEnum(mFileFormat)));
}

std::string_view StoredAsset::GetFileFormatExtensionStringFromEnum(FileFormatEnum value) {
    for (const FormatRow& row : kFormats) {
        if (row.format == value) return row.extension;
    }
    return ApplicationConstants::UnknownAssetTypeExtension;
}

// The comparison is exact, including case: "sport" gives Game, "Sport" gives Unknown. A format
// with an empty server word can't be reached from here.
StoredAsset::FileFormatEnum StoredAsset::GetFileFormatEnumFromInternetAPIString(std::string_view typeText) {
    if (VString::IsBlank(typeText)) return FileFormatEnum::Unknown;
    for (const FormatRow& row : kFormats) {
        if (!row.serverWord.empty() && row.serverWord == typeText) return row.format;
    }
    return FileFormatEnum::Unknown;
}

// Blank text is an ordinary Unknown and isn't logged; text that names no format gives Unknown too,
// but logs an error.
StoredAsset::FileFormatEnum StoredAsset::GetFileFormatEnumFromFileFormatEnumString(std::string_view text) {
    if (VString::IsBlank(text)) return FileFormatEnum::Unknown;
    FileFormatEnum result = FileFormatEnum::Unknown;
    if (VEnum::TryParseString(FileFormatEnum::Unknown, text, result)) return result;
    Log::Error(
        Format("StorageManager.StoredAsset.GetAssetFormatEnumFromAssetFormatEnumString: Unknown enum string "
               "[{0}] [{1}]",
               text, "no format has this name"));
    return FileFormatEnum::Unknown;
}

StoredAsset::StorageContainerEnum StoredAsset::GetStorageContainerFromEnumString(std::string_view text) {
    if (VString::IsBlank(text)) return StorageContainerEnum::Unknown;
    StorageContainerEnum result = StorageContainerEnum::Unknown;
    if (VEnum::TryParseString(StorageContainerEnum::Unknown, text, result)) return result;
    Log::Error(Format(
        "StorageManager.StoredAsset.GetStorageContainerFromEnumString: Unknown enum string [{0}] [{1}]", text,
        "no container has this name"));
    return StorageContainerEnum::Unknown;
}

// The atomic increment gives threads creating records at the same time different ids.
int32_t StoredAsset::GetNextUniqueID() { return ++mCurrentUniqueID; }

std::string StoredAsset::CurrentLocalRoundTripTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // The sign is printed separately, so hours and minutes come from the absolute offset. For
    // -12600 seconds this is -210 minutes, printed as "-03:30"; dividing the negative value would
    // put a minus in both fields.
    const long offsetMinutes = local.tm_gmtoff / 60;
    const long absoluteOffset = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    char text[48];
    // Nanoseconds divided by 100 fill exactly seven digits: 123456789 becomes 1234567. With a
    // four-digit year the text has 33 characters, which fits the buffer.
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%07ld%c%02ld:%02ld", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  now.tv_nsec / 100, offsetMinutes < 0 ? '-' : '+', absoluteOffset / 60, absoluteOffset % 60);
    return text;
}

std::string StoredAsset::NewGuidText() {
    std::array<uint8_t, 16> bytes{};
    if (!crypto::RandomBytes(bytes)) {
        // Not a secret, only a name that must not repeat: the clock and the serial number do.
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        // The serial number sits in the upper half, so two calls within the same clock reading
        // still differ. The multiplication may wrap, which is well defined for unsigned values.
        const uint64_t mix = static_cast<uint64_t>(now.tv_sec) * 1'000'000'007ull ^
                             static_cast<uint64_t>(now.tv_nsec) ^
                             (static_cast<uint64_t>(GetNextUniqueID()) << 32);
        // The eight bytes of mix are used twice, each XORed with its index. The bits overwritten
        // below in bytes 6 and 8 therefore survive in bytes 14 and 0.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<uint8_t>(mix >> ((i % 8) * 8)) ^ static_cast<uint8_t>(i);
    }
    // Only the upper four bits are replaced: 0xAB becomes 0x4B.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    const std::string hex = crypto::ToHex(bytes);
    // Sixteen bytes give 32 hex digits, cut into groups of 8, 4, 4, 4 and 12. Digit 12 is the
    // start of byte 6, so the third group begins with 4.
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
           "-" + hex.substr(20, 12);
}

}  // namespace kelv
