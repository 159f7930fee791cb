/*
 * Checks a typed save format from both ends: a writer collects values in order and turns them into
 * bytes or a file, and a reader must get them back in the same order and with the same types.
 * Files are either plain with a SHA-256 checksum or encrypted under a key derived from a password.
 * Bad files are made by changing bytes at fixed offsets in good ones, so those tests are tied to
 * the header layout. Writer and reader hold on to a failure, so Result can be asked after further
 * calls.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/crypto/Crypto.h"
#include "platform/storage/SaveFile.h"
#include "tests/platform/storage/TempFolder.h"

namespace kelv::storage {
namespace {

using testing::TempFolder;

// Also searched for in raw files and error texts, so it must be a string that would not turn up
// there by chance.
constexpr const char* kPassword = "Fixture#Pass-01!";

// Few iterations keep the tests fast; the format and the checks are the same at any count.
SaveFileOptions Encrypted(std::string password = kPassword) {
    SaveFileOptions options = SaveFileOptions::Encrypted(std::move(password));
    options.iterations = 1000;
    return options;
}

// The registry's shape: a version, a count, then texts and a 64-bit size per entry.
void WriteRegistryLike(SaveFileWriter& w) {
    w.WriteInt32(3);
    // Tells a reader how many entries follow; it must match the loop below.
    w.WriteInt32(2);
    for (int i = 0; i < 2; ++i) {
        w.WriteText("asset-" + std::to_string(i));
        w.WriteText("Übung \"Flanke\" – links");
        // The shift binds tighter than the |, giving 1099511627776 and 1099511627777. Both need
        // more than 32 bits, so a size cut to 32 bits would not go unnoticed.
        w.WriteInt64(int64_t{1} << 40 | i);
    }
}

Bytes Encode(const SaveFileOptions& options, const std::function<void(SaveFileWriter&)>& write) {
    SaveFileWriter writer(options);
    write(writer);
    Bytes bytes;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(writer.Encode(bytes), SaveFileResult::Ok) << writer.ErrorText();
    return bytes;
}

// A plain file around a hand-made payload, with a correct checksum: values a writer would never
// produce, to see that the reader refuses them on their own merits.
Bytes PlainFileAround(const Bytes& payload, uint32_t count) {
    // Eight bytes of magic, then the version from byte 8 and the flags from byte 10. The value
    // count follows at 12 and the payload size at 16, both with the low byte first, so a count of
    // 1 is stored as 1, 0, 0, 0.
    Bytes file = {'K', 'E', 'L', 'V', 'S', 'A', 'V', 'E', 1, 0, 0, 0};
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(count >> (8 * i)));
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(payload.size() >> (8 * i)));
    // A value is a type byte followed by its data. In {5, 2, 0, 0, 0, 0xC3, 0x28} the 5 means
    // text, the next four bytes are the length 2, and the last two are the text itself.
    file.insert(file.end(), payload.begin(), payload.end());
    // The checksum covers header and payload, so it must be taken before it is appended.
    const auto sum = crypto::Sha256(file);
    file.insert(file.end(), sum.begin(), sum.end());
    return file;
}

// ---------------------------------------------------------------------------------------------
// Round trips
// ---------------------------------------------------------------------------------------------

TEST(SaveFile, EveryTypeReadsBackInOrderPlainAndEncrypted) {
    TempFolder dir;
    const Bytes blob = {0, 1, 2, 255};
    // The length is given because the constructor would otherwise stop at the NUL and keep just
    // "a".
    const std::string withNul("a\0b", 3);
    // The same values go through both formats, so encryption must not change what a reader sees.
    for (const SaveFileOptions& options : {SaveFileOptions::Plain(), Encrypted()}) {
        SCOPED_TRACE(options.encrypt ? "encrypted" : "plain");
        const std::string path = dir / (options.encrypt ? "QLMSAState.qzv" : "QLMAState.qzv");
        SaveFileWriter w(options);
        // The ends of the range catch lost sign bits and values cut to a smaller type.
        w.WriteInt32(std::numeric_limits<int32_t>::min());
        w.WriteInt32(-1);
        w.WriteInt64(std::numeric_limits<int64_t>::max());
        w.WriteFloat(0.1f);
        w.WriteFloat(-0.0f);
        w.WriteFloat(std::numeric_limits<float>::quiet_NaN());
        w.WriteBool(true);
        w.WriteBool(false);
        w.WriteText("");
        w.WriteText("Spielzug ⚽ 3-4-3");
        w.WriteText(withNul);
        w.WriteBytes(blob);
        w.WriteBytes({});
        ASSERT_EQ(w.Save(path), SaveFileResult::Ok) << w.ErrorText();

        SaveFileReader r(options);
        ASSERT_EQ(r.Open(path), SaveFileResult::Ok) << r.ErrorText();
        // Two int32, one int64, three floats, two booleans, three texts and two byte blocks make
        // 13.
        EXPECT_EQ(r.ValueCount(), 13u);
        int32_t i32 = 0;
        int64_t i64 = 0;
        float f = 0;
        bool b = false;
        std::string text;
        Bytes bytes;
        // Looks ahead without consuming: the read after it still gets the first value.
        EXPECT_EQ(r.NextType(), SaveValueType::Int32);
        ASSERT_TRUE(r.ReadInt32(i32));
        EXPECT_EQ(i32, std::numeric_limits<int32_t>::min());
        ASSERT_TRUE(r.ReadInt32(i32));
        EXPECT_EQ(i32, -1);
        ASSERT_TRUE(r.ReadInt64(i64));
        EXPECT_EQ(i64, std::numeric_limits<int64_t>::max());
        ASSERT_TRUE(r.ReadFloat(f));
        EXPECT_EQ(f, 0.1f);
        ASSERT_TRUE(r.ReadFloat(f));
        // -0.0 compares equal to 0.0, so the sign bit has to be asked for.
        EXPECT_TRUE(std::signbit(f));
        ASSERT_TRUE(r.ReadFloat(f));
        // NaN is not equal to itself, so EXPECT_EQ could not check it.
        EXPECT_TRUE(std::isnan(f));
        ASSERT_TRUE(r.ReadBool(b));
        EXPECT_TRUE(b);
        ASSERT_TRUE(r.ReadBool(b));
        EXPECT_FALSE(b);
        ASSERT_TRUE(r.ReadText(text));
        EXPECT_EQ(text, "");
        ASSERT_TRUE(r.ReadText(text));
        EXPECT_EQ(text, "Spielzug ⚽ 3-4-3");
        ASSERT_TRUE(r.ReadText(text));
        EXPECT_EQ(text, withNul);
        ASSERT_TRUE(r.ReadBytes(bytes));
        EXPECT_EQ(bytes, blob);
        ASSERT_TRUE(r.ReadBytes(bytes));
        EXPECT_TRUE(bytes.empty());
        EXPECT_TRUE(r.AtEnd());
        // Standing at the end is not an error and the result stays Ok; a read past the end is what
        // fails.
        EXPECT_EQ(r.NextType(), SaveValueType::None);
        EXPECT_EQ(r.Result(), SaveFileResult::Ok);
    }
}

TEST(SaveFile, EncryptedFilesHideTheirValuesAndNeverHoldThePassword) {
    const Bytes file = Encode(Encrypted(), [](SaveFileWriter& w) { w.WriteText("coach@example.com"); });
    const std::string raw(file.begin(), file.end());
    // The address is written as a value, so finding it in the raw bytes would mean that the
    // payload was stored unencrypted.
    EXPECT_EQ(raw.find("coach@example.com"), std::string::npos);
    EXPECT_EQ(raw.find(kPassword), std::string::npos);
    // Each save has a fresh nonce, so two saves of the same values differ.
    EXPECT_NE(file, Encode(Encrypted(), [](SaveFileWriter& w) { w.WriteText("coach@example.com"); }));
}

TEST(SaveFile, SavingReplacesTheOldFileAndAFailedSaveKeepsIt) {
    TempFolder dir;
    const std::string path = dir / "QLMSActions.qzv";
    SaveFileWriter first(Encrypted());
    first.WriteInt32(1);
    ASSERT_EQ(first.Save(path), SaveFileResult::Ok);
    SaveFileWriter second(Encrypted());
    second.WriteInt32(2);
    ASSERT_EQ(second.Save(path), SaveFileResult::Ok);

    SaveFileWriter broken(Encrypted());
    broken.WriteInt32(3);
    // 0xC3 opens a two-byte sequence, but 0x28 is not a continuation byte, which would lie between
    // 0x80 and 0xBF.
    broken.WriteText("\xC3\x28");  // not UTF-8: the save is refused before the file is touched
    broken.WriteInt32(4);          // ignored after the first failure
    EXPECT_EQ(broken.Result(), SaveFileResult::InvalidText);
    EXPECT_EQ(broken.Save(path), SaveFileResult::InvalidText);

    SaveFileWriter elsewhere(Encrypted());
    elsewhere.WriteInt32(5);
    EXPECT_EQ(elsewhere.Save(dir / "missing-folder/file.qzv"), SaveFileResult::WriteFailed);
    EXPECT_NE(elsewhere.ErrorText().find("missing-folder"), std::string::npos);

    SaveFileReader r(Encrypted());
    ASSERT_EQ(r.Open(path), SaveFileResult::Ok);
    int32_t value = 0;
    ASSERT_TRUE(r.ReadInt32(value));
    // Still the 2 of the second save: it replaced the 1, and the refused save with the 3 never
    // reached the file.
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(r.AtEnd());
}

// ---------------------------------------------------------------------------------------------
// Damaged, truncated, foreign and wrong-password files
// ---------------------------------------------------------------------------------------------

TEST(SaveFile, EveryKindOfBadFileGivesItsOwnResult) {
    const Bytes plain = Encode(SaveFileOptions::Plain(), WriteRegistryLike);
    // The cases below count on byte 25 lying in the salt, byte 40 in the nonce and byte 80 in the
    // cipher text. A change to the layout means new offsets there.
    const Bytes sealed = Encode(Encrypted(), WriteRegistryLike);
    // Takes the file by value, so the good one stays intact for the next case. XOR with a nonzero
    // number always changes the byte, and at() throws if the offset lies past the end.
    auto with = [](Bytes file, size_t at, uint8_t xorWith) {
        file.at(at) ^= xorWith;
        return file;
    };
    auto cut = [](Bytes file, size_t keep) {
        file.resize(keep);
        return file;
    };
    auto appended = [](Bytes file) {
        file.push_back(0);
        return file;
    };
    auto fromText = [](std::string_view text) { return Bytes(text.begin(), text.end()); };

    struct Case {
        const char* name;
        Bytes file;
        // {} stands for the default options, which are plain and carry no password.
        SaveFileOptions options;
        SaveFileResult expected;
    };
    // XOR makes exact values: 1 ^ 3 turns the version into 2, and 0x80 in byte 15 or 23 sets the
    // top bit of a count, making it at least 2147483648. These edits also break the checksum or
    // tag, so getting UnsupportedVersion or LimitExceeded shows that the header is judged first. A
    // missing byte reads as Truncated but an extra one as Damaged.
    const Case cases[] = {
        {"empty file", {}, {}, SaveFileResult::Truncated},
        {"start of the magic only", fromText("KELV"), {}, SaveFileResult::Truncated},
        {"a JSON file", fromText("{\"version\": 3}"), {}, SaveFileResult::Foreign},
        {"a ZIP file", fromText("PK\x03\x04 and more bytes here"), {}, SaveFileResult::Foreign},
        {"a short foreign file", fromText("abc"), {}, SaveFileResult::Foreign},
        {"header cut", cut(plain, 15), {}, SaveFileResult::Truncated},
        {"plain, last byte cut", cut(plain, plain.size() - 1), {}, SaveFileResult::Truncated},
        {"plain, half cut", cut(plain, plain.size() / 2), {}, SaveFileResult::Truncated},
        {"plain, a byte added", appended(plain), {}, SaveFileResult::Damaged},
        {"plain, a value byte changed", with(plain, 30, 0x10), {}, SaveFileResult::Damaged},
        {"plain, checksum changed", with(plain, plain.size() - 1, 1), {}, SaveFileResult::Damaged},
        {"format version 2", with(plain, 8, 3), {}, SaveFileResult::UnsupportedVersion},
        {"unknown flag", with(plain, 10, 2), {}, SaveFileResult::Damaged},
        {"value count above the limit", with(plain, 15, 0x80), {}, SaveFileResult::LimitExceeded},
        {"plain where encrypted belongs", plain, Encrypted(), SaveFileResult::NotEncrypted},
        {"encrypted, no password", sealed, {}, SaveFileResult::PasswordRequired},
        {"encrypted, wrong password", sealed, Encrypted("another password"), SaveFileResult::WrongPassword},
        {"encrypted, cipher text changed", with(sealed, 80, 0x01), Encrypted(), SaveFileResult::Damaged},
        {"encrypted, tag changed", with(sealed, sealed.size() - 1, 0x80), Encrypted(),
         SaveFileResult::Damaged},
        {"encrypted, nonce changed", with(sealed, 40, 0x01), Encrypted(), SaveFileResult::Damaged},
        {"encrypted, value count changed", with(sealed, 12, 0x01), Encrypted(), SaveFileResult::Damaged},
        // Salt and check value feed the key check, so their damage reads as a wrong password.
        {"encrypted, salt changed", with(sealed, 25, 0x01), Encrypted(), SaveFileResult::WrongPassword},
        {"encrypted, last byte cut", cut(sealed, sealed.size() - 1), Encrypted(), SaveFileResult::Truncated},
        {"encrypted, header cut", cut(sealed, 40), Encrypted(), SaveFileResult::Truncated},
        {"iterations above the limit", with(sealed, 23, 0x80), Encrypted(), SaveFileResult::LimitExceeded},
        {"iterations 0",
         [&] {
             Bytes f = sealed;
             // These four bytes hold the iteration count. Zero is damage, whereas a count that is
             // too high exceeds a limit.
             f[20] = f[21] = f[22] = f[23] = 0;
             return f;
         }(),
         Encrypted(), SaveFileResult::Damaged},
        {"unknown value type", PlainFileAround({9, 0, 0, 0, 0}, 1), {}, SaveFileResult::Damaged},
        {"boolean of 2", PlainFileAround({4, 2}, 1), {}, SaveFileResult::Damaged},
        {"text not UTF-8", PlainFileAround({5, 2, 0, 0, 0, 0xC3, 0x28}, 1), {}, SaveFileResult::Damaged},
        {"text longer than the file",
         PlainFileAround({5, 100, 0, 0, 0, 'a'}, 1),
         {},
         SaveFileResult::Damaged},
        {"text length of 4 GB",
         PlainFileAround({5, 0xFF, 0xFF, 0xFF, 0xFF}, 1),
         {},
         SaveFileResult::LimitExceeded},
        {"int64 cut", PlainFileAround({2, 1, 2, 3}, 1), {}, SaveFileResult::Damaged},
        {"fewer values than counted", PlainFileAround({4, 1}, 2), {}, SaveFileResult::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFileReader reader(c.options);
        // The text after << is evaluated just when the check fails, so the second OpenBytes does
        // not run otherwise.
        EXPECT_EQ(reader.OpenBytes(c.file), c.expected) << SaveFileResultName(reader.OpenBytes(c.file));
        EXPECT_EQ(reader.Result(), c.expected);
        EXPECT_FALSE(reader.ErrorText().empty());
        // Error texts tend to end up in logs, so the password must not appear in them.
        EXPECT_EQ(reader.ErrorText().find(kPassword), std::string::npos);
        // Nothing can be read from a file that did not open.
        int32_t value = 7;
        EXPECT_FALSE(reader.ReadInt32(value));
        // The 7 set above must survive: a failed read leaves the caller's variable alone.
        EXPECT_EQ(value, 7);
        EXPECT_EQ(reader.NextType(), SaveValueType::None);
    }
}

TEST(SaveFile, MissingUnreadableAndOversizedFilesAreToldApart) {
    TempFolder dir;
    SaveFileReader r;
    EXPECT_EQ(r.Open(dir / "QLMAState.qzv"), SaveFileResult::Missing);
    EXPECT_NE(r.ErrorText().find("QLMAState.qzv"), std::string::npos);
    // The path exists but is a folder, so it counts as unreadable and not as missing.
    EXPECT_EQ(r.Open(dir.Path()), SaveFileResult::ReadFailed);

    SaveFileOptions small;
    // The writer below keeps the default limits, so saving 200 bytes of data works and just the
    // reader with the cap of 100 refuses the file.
    small.limits.maxFileBytes = 100;
    SaveFileWriter w;
    w.WriteBytes(Bytes(200, 1));
    ASSERT_EQ(w.Save(dir / "big.qzv"), SaveFileResult::Ok);
    SaveFileReader limited(small);
    EXPECT_EQ(limited.Open(dir / "big.qzv"), SaveFileResult::TooLarge);
}

// ---------------------------------------------------------------------------------------------
// Reads and writes that break the order or the limits
// ---------------------------------------------------------------------------------------------

TEST(SaveFile, AReadOfTheWrongTypeOrPastTheEndFailsAndSticks) {
    const Bytes file = Encode({}, [](SaveFileWriter& w) {
        w.WriteInt32(3);
        w.WriteText("x");
    });
    SaveFileReader r;
    ASSERT_EQ(r.OpenBytes(file), SaveFileResult::Ok);
    int64_t wide = 0;
    EXPECT_FALSE(r.ReadInt64(wide));
    EXPECT_EQ(r.Result(), SaveFileResult::TypeMismatch);
    // The text names both the type asked for and the type found, which points to the place where
    // reader and writer disagree.
    EXPECT_NE(r.ErrorText().find("int64 asked for, int32 found"), std::string::npos);
    int32_t narrow = 0;
    EXPECT_FALSE(r.ReadInt32(narrow));  // sticks, although an int32 is next

    // A failed reader stays failed, so the read past the end needs a new one.
    SaveFileReader again;
    ASSERT_EQ(again.OpenBytes(file), SaveFileResult::Ok);
    std::string text;
    ASSERT_TRUE(again.ReadInt32(narrow));
    ASSERT_TRUE(again.ReadText(text));
    EXPECT_FALSE(again.ReadText(text));
    EXPECT_EQ(again.Result(), SaveFileResult::EndOfData);
    // The failed third read did not touch the text from the second.
    EXPECT_EQ(text, "x");

    SaveFileReader unopened;
    EXPECT_FALSE(unopened.ReadInt32(narrow));
}

TEST(SaveFile, WriterLimitsAndAMissingPasswordAreRefused) {
    SaveFileOptions small;
    small.limits.maxTextBytes = 4;
    small.limits.maxValues = 3;
    SaveFileWriter longText(small);
    // Five bytes against a limit of four.
    longText.WriteText("12345");
    EXPECT_EQ(longText.Result(), SaveFileResult::LimitExceeded);

    SaveFileWriter many(small);
    for (int i = 0; i < 4; ++i) many.WriteBool(true);
    EXPECT_EQ(many.Result(), SaveFileResult::LimitExceeded);
    // The fourth value is refused and not counted.
    EXPECT_EQ(many.ValueCount(), 3u);

    // A reader with a smaller text limit than the writer refuses the file as a whole.
    const Bytes file = Encode({}, [](SaveFileWriter& w) { w.WriteText("12345"); });
    // Limits belong to the options and not to the file. The reader applies its own while opening,
    // before any value is asked for.
    SaveFileReader strict(small);
    EXPECT_EQ(strict.OpenBytes(file), SaveFileResult::LimitExceeded);

    SaveFileWriter noPassword(SaveFileOptions::Encrypted(""));
    noPassword.WriteInt32(1);
    Bytes out;
    // The refusal shows when encoding, and no bytes are handed out.
    EXPECT_EQ(noPassword.Encode(out), SaveFileResult::PasswordRequired);
    EXPECT_TRUE(out.empty());
}

// ---------------------------------------------------------------------------------------------
// The key cache
// ---------------------------------------------------------------------------------------------

TEST(SaveFile, KeysAreDerivedOncePerPasswordAndSalt) {
    TempFolder dir;
    // The cache is shared by all writers and readers in the process. Keys left by earlier tests
    // under the same password could make the count below 0 instead of 1.
    SaveFile::ClearKeyCache();
    // The counter is not reset by a test, so just the difference to this starting value is
    // compared.
    const uint64_t start = SaveFile::KeyDerivationCount();
    for (const char* name : {"QLMSAState.qzv", "QLMSUSession.qzv", "QLMSActions.qzv"}) {
        SaveFileWriter w(Encrypted());
        w.WriteInt32(13);
        ASSERT_EQ(w.Save(dir / name), SaveFileResult::Ok);
    }
    // Three saves with one derivation mean that they share a salt and differ by nonce alone. A new
    // salt for each save would cost three.
    EXPECT_EQ(SaveFile::KeyDerivationCount() - start, 1u);

    // The next run: loading all three and saving one again costs one derivation.
    SaveFile::ClearKeyCache();
    const uint64_t restart = SaveFile::KeyDerivationCount();
    for (const char* name : {"QLMSAState.qzv", "QLMSUSession.qzv", "QLMSActions.qzv"}) {
        SaveFileReader r(Encrypted());
        ASSERT_EQ(r.Open(dir / name), SaveFileResult::Ok);
    }
    SaveFileWriter w(Encrypted());
    w.WriteInt32(14);
    ASSERT_EQ(w.Save(dir / "QLMSAState.qzv"), SaveFileResult::Ok);
    // The first Open derives the key. The other two files carry the same salt and find it in the
    // cache, and the save after them uses it again.
    EXPECT_EQ(SaveFile::KeyDerivationCount() - restart, 1u);

    // Another password is another key.
    SaveFileReader other(Encrypted("a different one!"));
    EXPECT_EQ(other.Open(dir / "QLMSAState.qzv"), SaveFileResult::WrongPassword);
    // A wrong password shows itself after its key has been derived, so the refused Open costs a
    // derivation as well.
    EXPECT_EQ(SaveFile::KeyDerivationCount() - restart, 2u);
}

TEST(SaveFile, TheDefaultIterationCountWorks) {
    const Bytes file =
        Encode(SaveFileOptions::Encrypted(kPassword), [](SaveFileWriter& w) { w.WriteBool(true); });
    SaveFileReader r(SaveFileOptions::Encrypted(kPassword));
    ASSERT_EQ(r.OpenBytes(file), SaveFileResult::Ok);
    bool value = false;
    ASSERT_TRUE(r.ReadBool(value));
    EXPECT_TRUE(value);
}

}  // namespace
}  // namespace kelv::storage
