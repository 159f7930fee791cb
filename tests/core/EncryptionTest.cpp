/*
 * Exercises encryption from single keys up to the process-wide key table. The first tests cover
 * how a key owns its bytes, then byte-buffer encryption with its error codes, then the encrypted
 * ".enc" copies written beside a source file. Copies are decrypted again by a second route, either
 * DecryptBytes, OpenSSL or the platform's DES function, and compared with the source text. The
 * last tests read resident keys cut from the settings' key block, so the environment has to exist
 * before the engine and the manager do.
 */
#include "core/EncryptionDecryption.h"
#include "core/EncryptionKey.h"
#include "core/EncryptionKeyManager.h"
#include "platform/crypto/Crypto.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Files.h"
#include "tests/core/PersistenceTestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <openssl/evp.h>
#include <optional>
#include <string>
#include <vector>

namespace kelv {
namespace {

using Bytes = std::vector<uint8_t>;
using Code = EncryptionDecryption::ErrorCodeEnum;
using KeySize = EncryptionDecryption::KeySize;
using KeyError = EncryptionKeyManager::ErrorEnum;
using testing_support::PersistenceEnvironment;

// Reads two digits per byte, so "2b7e" gives 0x2b, 0x7e. An odd last digit is dropped, and
// std::stoi throws when a pair does not start with a hex digit.
Bytes FromHex(std::string_view hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// Gives repeatable bytes in steps of 7, wrapping at 256: with start 0 the values run 0, 7, 14 and
// so on, and index 37 holds 259 - 256 = 3. Two calls with the same start agree on their common
// length, so Sequence(16) is the front half of Sequence(32).
Bytes Sequence(size_t length, uint8_t start = 0) {
    Bytes out(length);
    for (size_t i = 0; i < length; ++i) out[i] = static_cast<uint8_t>(start + i * 7);
    return out;
}

// Records the real byte count as the key's length. The test of a recorded length that differs has
// to change it afterwards with SetLengthInBytes.
EncryptionKey KeyOf(const Bytes& bytes) {
    return EncryptionKey(bytes, static_cast<int32_t>(bytes.size()), "test");
}

// ---- EncryptionKey -------------------------------------------------------------------------

TEST(EncryptionKeyTest, KeepsItsOwnCopyOfTheBytesAndRefusesRangesOutsideTheSource) {
    Bytes source = Sequence(32);
    // Takes 8 bytes from offset 4, which are source[4] to source[11], or 28, 35, up to 77.
    EncryptionKey key(source, 4, 8, "part");
    ASSERT_NE(key.GetKey(), nullptr);
    EXPECT_EQ(*key.GetKey(), Bytes(source.begin() + 4, source.begin() + 12));
    EXPECT_EQ(key.GetLengthInBytes(), 8);
    // Flipping the source byte after construction tells a copy from a view: the key's first byte
    // must still be 4 * 7 = 28.
    source[4] ^= 0xFF;
    EXPECT_EQ((*key.GetKey())[0], static_cast<uint8_t>(4 * 7));

    // 30 + 8 = 38 runs over the 32 source bytes. The refused range also drops the key held before,
    // leaving null bytes and length 0, while the description stays because SetKey is given none.
    key.SetKey(source, 30, 8);  // past the end
    EXPECT_EQ(key.GetKey(), nullptr);
    EXPECT_EQ(key.GetLengthInBytes(), 0);
    EXPECT_EQ(key.GetDescription(), "part");

    key.Set(source, 0, "zero length");
    EXPECT_EQ(key.GetKey(), nullptr);
    key.Clear();
    EXPECT_EQ(key.GetDescription(), "");

    EncryptionKey original(source, 16, "original");
    EncryptionKey copy(original);
    EXPECT_EQ(*copy.GetKey(), *original.GetKey());
    // Equal content at a different address shows that the copied key has its own buffer, so
    // changing or clearing one cannot reach the other.
    EXPECT_NE(copy.GetKey(), original.GetKey());
    EXPECT_EQ(copy.GetDescription(), "original");
}

// ---- Byte encryption -----------------------------------------------------------------------

TEST(EncryptionDecryptionTest, TheFirstCipherBlockIsThePublishedAesCbcVector) {
    // The CBC-AES128 example of the published block-cipher modes: CBC's first block does not
    // depend on the padding that follows, so this pins key, vector and mode.
    const EncryptionKey key = KeyOf(FromHex("2b7e151628aed2a6abf7158809cf4f3c"));
    const EncryptionKey iv = KeyOf(FromHex("000102030405060708090a0b0c0d0e0f"));
    const Bytes plain = FromHex("6bc1bee22e409f96e93d7e117393172a");
    std::optional<Bytes> cipher;
    ASSERT_EQ(EncryptionDecryption::EncryptBytes(plain, &key, &iv, cipher), Code::None);
    ASSERT_TRUE(cipher);
    ASSERT_EQ(cipher->size(), 32u);  // a whole block of padding after an aligned input
    // In CBC the first cipher block is the encryption of the first plain block XORed with the
    // vector. Only these 16 bytes can be compared with a constant, as the second block holds
    // padding.
    EXPECT_EQ(Bytes(cipher->begin(), cipher->begin() + 16), FromHex("7649abac8119b246cee98e9b12e9197d"));

    std::optional<Bytes> back;
    ASSERT_EQ(EncryptionDecryption::DecryptBytes(*cipher, &key, &iv, back), Code::None);
    EXPECT_EQ(*back, plain);
}

// The same key object serves as key and vector, which works because both must be 16 bytes long.
// The lengths sit on either side of a block boundary, where padding mistakes show.
TEST(EncryptionDecryptionTest, RoundTripsEveryLengthAroundABlockWithKeyAsVector) {
    const EncryptionKey key = KeyOf(Sequence(16, 3));
    for (const size_t length : {0u, 1u, 15u, 16u, 17u, 1000u}) {
        SCOPED_TRACE(length);
        const Bytes plain = Sequence(length, 11);
        std::optional<Bytes> cipher;
        ASSERT_EQ(EncryptionDecryption::EncryptBytes(plain, &key, &key, cipher), Code::None);
        // Padding adds at least one byte, so an aligned input grows by a whole block: 0 and 15
        // give 16, 16 and 17 give 32, and 1000 gives (62 + 1) * 16 = 1008.
        EXPECT_EQ(cipher->size(), (length / 16 + 1) * 16);
        std::optional<Bytes> back;
        ASSERT_EQ(EncryptionDecryption::DecryptBytes(*cipher, &key, &key, back), Code::None);
        EXPECT_EQ(*back, plain);
    }
}

// Two kinds of refusal are told apart. A null key, a null vector or a key without bytes is
// InvalidKey, while bytes of the wrong count, or a recorded length that disagrees with them, give
// KeyLengthNotSupported. For byte buffers a vector of the wrong size gets that same code, unlike
// the file operations, which have IVLengthNotSupported.
TEST(EncryptionDecryptionTest, MissingOrWrongSizedKeysAreRefusedWithNoOutput) {
    const EncryptionKey key16 = KeyOf(Sequence(16));
    const EncryptionKey key8 = KeyOf(Sequence(8));
    const EncryptionKey key32 = KeyOf(Sequence(32));
    EncryptionKey lengthLies = KeyOf(Sequence(16));
    // The object holds 16 good bytes but claims 32, so code that trusted the recorded length would
    // read past the buffer.
    lengthLies.SetLengthInBytes(32);
    const EncryptionKey empty;
    struct Case {
        const char* name;
        const EncryptionKey* key;
        const EncryptionKey* iv;
        Code expected;
    };
    const Case cases[] = {
        {"8-byte vector", &key16, &key8, Code::KeyLengthNotSupported},
        {"32-byte key", &key32, &key16, Code::KeyLengthNotSupported},
        {"recorded length differs from the bytes", &lengthLies, &key16, Code::KeyLengthNotSupported},
        {"missing vector", &key16, nullptr, Code::InvalidKey},
        {"missing key", nullptr, &key16, Code::InvalidKey},
        {"key without bytes", &empty, &key16, Code::InvalidKey},
    };
    const Bytes plain = Sequence(20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The output starts filled, so the check that follows proves a refused call resets it
        // instead of leaving old bytes for the caller to use.
        std::optional<Bytes> out = Bytes{1, 2, 3};
        EXPECT_EQ(EncryptionDecryption::EncryptBytes(plain, c.key, c.iv, out), c.expected);
        EXPECT_FALSE(out);
        out = Bytes{1, 2, 3};
        // 32 bytes are two whole blocks, which keeps the cipher text's length from being the cause
        // of the refusal.
        EXPECT_EQ(EncryptionDecryption::DecryptBytes(Sequence(32), c.key, c.iv, out), c.expected);
        EXPECT_FALSE(out);
    }
}

TEST(EncryptionDecryptionTest, WrongKeysAndDamagedCipherTextGiveAnErrorOrOtherBytesNeverACrash) {
    const EncryptionKey key = KeyOf(Sequence(16, 1));
    const EncryptionKey other = KeyOf(Sequence(16, 2));
    const Bytes plain = Sequence(100);
    std::optional<Bytes> cipher;
    ASSERT_EQ(EncryptionDecryption::EncryptBytes(plain, &key, &key, cipher), Code::None);

    std::optional<Bytes> out;
    const Code wrongKey = EncryptionDecryption::DecryptBytes(*cipher, &other, &other, out);
    // Decrypting with the wrong key yields noise, and noise can by chance end in something that
    // reads as valid padding. Both outcomes are therefore accepted, as long as success does not
    // return the real text and failure returns no bytes.
    if (wrongKey == Code::None) {
        EXPECT_NE(*out, plain);
    } else {
        EXPECT_EQ(wrongKey, Code::UnableToDecryptBytes);
        EXPECT_FALSE(out);
    }

    // 100 plain bytes encrypt to 112, so cutting one leaves 111, which is not a multiple of the
    // 16-byte block.
    const Bytes truncated(cipher->begin(), cipher->end() - 1);
    EXPECT_EQ(EncryptionDecryption::DecryptBytes(truncated, &key, &key, out), Code::UnableToDecryptBytes);
    EXPECT_FALSE(out);
    // Empty cipher text is an error, not an empty result, since even an empty input encrypts to
    // one block.
    EXPECT_EQ(EncryptionDecryption::DecryptBytes(Bytes{}, &key, &key, out), Code::UnableToDecryptBytes);
}

// ---- Encrypted copies of files -------------------------------------------------------------

class EncryptedFileTest : public ::testing::Test {
protected:
    // The name is fixed, so the encrypted copy is always source.bin.enc in the fixture's folder.
    // GoogleTest builds a new fixture for each test, which gives each its own TempFolder object.
    std::string Source(std::string_view content) {
        const std::string path = mFolder / "source.bin";
        testing_support::WriteFile(path, content);
        return path;
    }
    static Bytes ReadBytes(const std::string& path) {
        Bytes bytes;
        storage::Files::ReadAll(path, bytes);
        return bytes;
    }
    testing_support::TempFolder mFolder;
};

// The expected codes pin the order of the checks, because several rows break two rules at once and
// only the first one checked is reported. AES looks at the key, then the name, then the vector,
// then whether the source exists. DES looks for the source before it judges the vector.
TEST_F(EncryptedFileTest, EachOperationChecksInItsOwnOrder) {
    const EncryptionKey key8 = KeyOf(Sequence(8));
    const EncryptionKey key16 = KeyOf(Sequence(16));
    const std::string missing = mFolder / "missing.bin";
    const std::string present = Source("x");
    using Op = Code (*)(KeySize, const EncryptionKey*, const EncryptionKey*, const std::string&, bool);
    struct Case {
        const char* name;
        Op op;
        KeySize size;
        const EncryptionKey* key;
        const EncryptionKey* iv;
        std::string file;
        Code expected;
    };
    // The first row has both a null key and a blank name and must answer InvalidKey. The third has
    // an 8-byte vector and a missing file and must answer for the vector, whereas the DES row with
    // a bad vector and the same missing file must answer for the file. Key rows fail in two ways:
    // a size the cipher does not offer, such as 64 bits for AES, or a size that disagrees with the
    // bytes, such as 256 bits with 16 bytes. Triple DES wants a 16-byte vector here and refuses 8.
    const Case cases[] = {
        {"AES: missing key before blank name", EncryptionDecryption::EncryptAESFile, KeySize::Bits128,
         nullptr, &key16, " ", Code::InvalidKey},
        {"AES: blank name", EncryptionDecryption::EncryptAESFile, KeySize::Bits128, &key16, &key16, " ",
         Code::InvalidFileName},
        {"AES: vector before missing source", EncryptionDecryption::EncryptAESFile, KeySize::Bits128, &key16,
         &key8, missing, Code::IVLengthNotSupported},
        {"AES: missing source", EncryptionDecryption::EncryptAESFile, KeySize::Bits128, &key16, &key16,
         missing, Code::FileDoesNotExist},
        {"AES: 64-bit key size", EncryptionDecryption::EncryptAESFile, KeySize::Bits64, &key8, &key16,
         present, Code::KeyLengthNotSupported},
        {"AES: size and length disagree", EncryptionDecryption::EncryptAESFile, KeySize::Bits256, &key16,
         &key16, present, Code::KeyLengthNotSupported},
        {"DES: missing source before vector", EncryptionDecryption::EncryptDESFile, KeySize::Bits64, &key8,
         &key16, missing, Code::FileDoesNotExist},
        {"DES: 16-byte vector", EncryptionDecryption::EncryptDESFile, KeySize::Bits64, &key8, &key16, present,
         Code::IVLengthNotSupported},
        {"DES: 128-bit size", EncryptionDecryption::EncryptDESFile, KeySize::Bits128, &key16, &key8, present,
         Code::KeyLengthNotSupported},
        {"3DES: 8-byte vector", EncryptionDecryption::EncryptTripleDESFile, KeySize::Bits128, &key16, &key8,
         present, Code::IVLengthNotSupported},
        {"3DES: 64-bit size", EncryptionDecryption::EncryptTripleDESFile, KeySize::Bits64, &key8, &key16,
         present, Code::KeyLengthNotSupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.op(c.size, c.key, c.iv, c.file, false), c.expected);
        // A refused call must not leave an encrypted copy of the existing source behind, not even
        // an empty one.
        EXPECT_FALSE(storage::Files::Exists(present + ".enc"));
    }
}

TEST_F(EncryptedFileTest, AesCopyDecryptsToTheSourceAndTheSourceGoesOnlyWhenAsked) {
    const EncryptionKey key = KeyOf(Sequence(16, 5));
    const std::string source = Source("the quick brown fox jumps over the lazy dog");
    ASSERT_EQ(EncryptionDecryption::EncryptAESFile(KeySize::Bits128, &key, &key, source, false), Code::None);
    EXPECT_TRUE(storage::Files::Exists(source));
    std::optional<Bytes> plain;
    // The copy goes straight into DecryptBytes, so the file holds the cipher text alone, with no
    // header for the size or the vector.
    ASSERT_EQ(EncryptionDecryption::DecryptBytes(ReadBytes(source + ".enc"), &key, &key, plain), Code::None);
    EXPECT_EQ(std::string(plain->begin(), plain->end()), "the quick brown fox jumps over the lazy dog");

    // The copy from the first call is still there, so this call also shows that an existing ".enc"
    // file does not stop a new one. Only the last argument differs, and it alone decides whether
    // the source is removed.
    ASSERT_EQ(EncryptionDecryption::EncryptAESFile(KeySize::Bits128, &key, &key, source, true), Code::None);
    EXPECT_FALSE(storage::Files::Exists(source));
    EXPECT_TRUE(storage::Files::Exists(source + ".enc"));
}

TEST_F(EncryptedFileTest, TheSourceSurvivesWhenTheCopyCannotBeWritten) {
    const EncryptionKey key = KeyOf(Sequence(16, 5));
    const std::string source = Source("keep me");
    std::filesystem::create_directory(source + ".enc");  // the copy's name is taken by a folder
    // Removal is requested, yet the source may go only after its copy has been written. With the
    // opposite order a failed write would lose the only copy of the data.
    EXPECT_EQ(EncryptionDecryption::EncryptAESFile(KeySize::Bits128, &key, &key, source, true),
              Code::UnableToWriteFile);
    EXPECT_EQ(testing_support::ReadFile(source), "keep me");
}

// Decrypts without going through EncryptionDecryption, so an error made the same way in its
// encrypt and decrypt halves cannot hide. With padding off the pad bytes stay in the result for
// the caller to inspect. A failed final step returns an empty vector, which then fails the
// caller's comparison.
Bytes OpenSslDecrypt(const EVP_CIPHER* cipher, const Bytes& key, const Bytes& iv, const Bytes& data,
                     bool padding) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        EVP_CIPHER_CTX_free);
    // OpenSSL may write up to one block more than it is given in an update, and 32 spare bytes
    // cover the 16-byte blocks of AES.
    Bytes out(data.size() + 32);
    int n = 0;
    int total = 0;
    EVP_DecryptInit_ex(ctx.get(), cipher, nullptr, key.data(), iv.data());
    // This has to follow the init call, which sets up the context that the setting belongs to.
    EVP_CIPHER_CTX_set_padding(ctx.get(), padding ? 1 : 0);
    EVP_DecryptUpdate(ctx.get(), out.data(), &n, data.data(), static_cast<int>(data.size()));
    total = n;
    // The final call appends after the bytes already written and reuses n for its own count, which
    // is why the first count was saved in total. It fails on bad padding, or on a partial block
    // when padding is off.
    if (EVP_DecryptFinal_ex(ctx.get(), out.data() + total, &n) != 1) return {};
    out.resize(static_cast<size_t>(total + n));
    return out;
}

TEST_F(EncryptedFileTest, Aes256DesAndTripleDesCopiesDecryptWithTheStandardCiphers) {
    const std::string text = "twenty-three bytes long";
    const Bytes plain(text.begin(), text.end());

    const EncryptionKey key32 = KeyOf(Sequence(32, 9));
    const EncryptionKey iv16 = KeyOf(Sequence(16, 4));
    // The three ciphers all encrypt this one file in turn, and each replaces the ".enc" copy of
    // the one before, so each copy must be checked before the next call.
    const std::string aesSource = Source(text);
    ASSERT_EQ(EncryptionDecryption::EncryptAESFile(KeySize::Bits256, &key32, &iv16, aesSource, false),
              Code::None);
    // Padding is off because ISO 10126 allows arbitrary bytes before the final length byte, which
    // OpenSSL's own PKCS#7 check would reject.
    Bytes aes = OpenSslDecrypt(EVP_aes_256_cbc(), *key32.GetKey(), *iv16.GetKey(),
                               ReadBytes(aesSource + ".enc"), false);
    ASSERT_EQ(aes.size(), 32u);
    // 23 bytes of text fill up to 32, so the last byte must be 9 and the text is the first 23
    // bytes.
    EXPECT_EQ(aes.back(), 32 - plain.size());  // ISO 10126: the last byte is the pad length
    EXPECT_EQ(Bytes(aes.begin(), aes.begin() + static_cast<long>(plain.size())), plain);

    const EncryptionKey key8 = KeyOf(Sequence(8, 1));
    const EncryptionKey iv8 = KeyOf(Sequence(8, 2));
    ASSERT_EQ(EncryptionDecryption::EncryptDESFile(KeySize::Bits64, &key8, &iv8, aesSource, false),
              Code::None);
    Bytes des;
    ASSERT_EQ(crypto::DesCbcDecrypt(*key8.GetKey(), *iv8.GetKey(), ReadBytes(aesSource + ".enc"), des),
              crypto::CryptoResult::Ok);
    EXPECT_EQ(des, plain);

    const EncryptionKey key24 = KeyOf(Sequence(24, 7));
    ASSERT_EQ(EncryptionDecryption::EncryptTripleDESFile(KeySize::Bits192, &key24, &iv16, aesSource, false),
              Code::None);
    // The caller passes a 16-byte vector, but Triple DES works on 8-byte blocks, and decrypting
    // with the first 8 bytes alone shows that the rest is not used. OpenSSL's padding check can
    // stay on here: 23 bytes need one more to reach 24, and that single byte has the value 1 under
    // PKCS#7 and ISO 10126 alike.
    const Bytes firstEight(iv16.GetKey()->begin(), iv16.GetKey()->begin() + 8);
    EXPECT_EQ(
        OpenSslDecrypt(EVP_des_ede3_cbc(), *key24.GetKey(), firstEight, ReadBytes(aesSource + ".enc"), true),
        plain);
}

// ---- The key table ---------------------------------------------------------------------------

class KeyTableTest : public ::testing::Test {
protected:
    // Declared before the engine on purpose: members are built in this order and destroyed in
    // reverse, so the settings are in place before the engine starts and outlive it.
    PersistenceEnvironment mEnvironment;
    Engine mEngine;
};

TEST_F(KeyTableTest, HoldsTheThirtyResidentKeysCutFromTheSettingsKeyBlock) {
    EncryptionKeyManager* manager = EncryptionKeyManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetKeyCount(), 30u);
    const Bytes& block = mEnvironment.Settings().mKeyBlock;
    for (int n = 0; n < 30; ++n) {
        SCOPED_TRACE(n);
        const EncryptionKey* key = nullptr;
        ASSERT_EQ(manager->GetResidentKey(static_cast<EncryptionKeyManager::ResidentKeyEnum>(n), key),
                  KeyError::None);
        const size_t length = n < 10 ? 8 : n < 20 ? 16 : 32;
        // The block is cut without gaps into ten keys of 8 bytes from offset 0, ten of 16 from 80
        // and ten of 32 from 240, ending at 240 + 320 = 560. Key 12, for example, starts at 80 +
        // 16 * 2 = 112. Moving one boundary would change the later keys and make data encrypted
        // with them unreadable.
        const size_t offset = n < 10 ? 8 * n : n < 20 ? 80 + 16 * (n - 10) : 240 + 32 * (n - 20);
        EXPECT_EQ(*key->GetKey(), Bytes(block.begin() + static_cast<long>(offset),
                                        block.begin() + static_cast<long>(offset + length)));
        EXPECT_EQ(key->GetDescription(), "");
    }
    const EncryptionKey* localStorage = nullptr;
    ASSERT_EQ(
        manager->GetKey(EncryptionKeyManager::GetDefaultLocalStorageResident128BitKeyID(), localStorage),
        KeyError::None);
    EXPECT_EQ(localStorage->GetLengthInBytes(), 16);  // usable by EncryptBytes
    EXPECT_EQ(EncryptionKeyManager::GetDefaultLocalFileEncryptionStringPassword_FIXME(),
              mEnvironment.Settings().mLocalFilePassword);
}

TEST_F(KeyTableTest, TableOperationsAnswerTheirErrors) {
    EncryptionKeyManager* manager = EncryptionKeyManager::Instance();
    ASSERT_NE(manager, nullptr);
    const EncryptionKey key16 = KeyOf(Sequence(16));
    EncryptionKey key32 = KeyOf(Sequence(32));
    // Starts non-null so that the failed lookup below can show that GetKey clears the pointer and
    // does not leave an old key in it.
    const EncryptionKey* found = &key16;

    EXPECT_EQ(manager->GetKey(5, found), KeyError::KeyDoesNotExist);
    EXPECT_EQ(found, nullptr);
    // Resident numbers run from 0 to 29, so 30 is the first one outside the range.
    EXPECT_EQ(manager->GetResidentKey(static_cast<EncryptionKeyManager::ResidentKeyEnum>(30), found),
              KeyError::InvalidKeyID);
    EXPECT_EQ(manager->AddKey(5, nullptr), KeyError::InvalidKey);
    // Added keys have to be 32 bytes here, although residents may be shorter. The size is judged
    // before the identifier, so a key of the wrong size sent to a resident's identifier reports
    // its size.
    EXPECT_EQ(manager->AddKey(5, &key16), KeyError::InvalidKeySize);
    EXPECT_EQ(manager->AddKey(0xFF000005u, &key32), KeyError::CannotModifyResidentKeys);
    EXPECT_EQ(manager->UpdateKey(0xFF000005u, &key16), KeyError::InvalidKeySize);  // length before identifier
    EXPECT_EQ(manager->UpdateKey(0xFF000005u, &key32), KeyError::CannotModifyResidentKeys);
    // Updating an unknown identifier does not add it, which the lookup on the next line confirms.
    EXPECT_EQ(manager->UpdateKey(6, &key32), KeyError::KeyDoesNotExist);
    EXPECT_EQ(manager->GetKey(6, found), KeyError::KeyDoesNotExist);

    ASSERT_EQ(manager->AddKey(5, &key32), KeyError::None);
    key32.SetKey(Sequence(32, 99), 32);  // the caller's object changes; the table's copy does not
    ASSERT_EQ(manager->GetKey(5, found), KeyError::None);
    EXPECT_EQ(*found->GetKey(), Sequence(32));
    ASSERT_EQ(manager->UpdateKey(5, &key32), KeyError::None);
    // The pointer was fetched before the update and is not fetched again. It shows the new bytes,
    // so UpdateKey changes the stored key in place and pointers already handed out follow along.
    EXPECT_EQ(*found->GetKey(), Sequence(32, 99));
}

TEST_F(KeyTableTest, KeyBytesAreMaskedInTheLogOnceTheTableHoldsThem) {
    EncryptionKeyManager* manager = EncryptionKeyManager::Instance();
    const EncryptionKey* key = nullptr;
    ASSERT_EQ(manager->GetKey(EncryptionKeyManager::GetDefaultAssetBundleResident128BitKeyID(), key),
              KeyError::None);
    // Masking has to recognise the key in each text form it could be logged in, so the line below
    // carries hex, Base64 and the password together.
    const std::string hex = crypto::ToHex(*key->GetKey());
    const std::string base64 = crypto::Base64Encode(*key->GetKey());
    Log::Info("leak " + hex + " " + base64 + " " + mEnvironment.Settings().mLocalFilePassword);
    for (const std::string& line : mEnvironment.LogLines().Lines()) {
        EXPECT_EQ(line.find(hex), std::string::npos);
        // 16 bytes become 24 Base64 characters including the "==" at the end. Searching for the
        // first 20, which stand for 15 bytes, also catches a line where only the tail was masked.
        EXPECT_EQ(line.find(base64.substr(0, 20)), std::string::npos);
        EXPECT_EQ(line.find(mEnvironment.Settings().mLocalFilePassword), std::string::npos);
    }
}

TEST(KeyTableWithoutSettingsTest, HoldsNoKeyAndSaysSoOnce) {
    auto log = std::make_shared<MemoryLogSink>();
    Log::AddSink(log);
    // Drops whatever settings an earlier test installed, so the manager created below starts
    // without a key block. The sink is already attached by then and hears the message.
    AppEnvironment::Reset();
    {
        Engine engine;
        EncryptionKeyManager* manager = EncryptionKeyManager::Instance();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->GetKeyCount(), 0u);
        const EncryptionKey* key = nullptr;
        EXPECT_EQ(manager->GetKey(EncryptionKeyManager::GetDefaultLocalStorageResident128BitKeyID(), key),
                  KeyError::KeyDoesNotExist);
        std::optional<Bytes> out;
        // The failed lookup left key null, and a caller that ignores the error and encrypts anyway
        // gets InvalidKey instead of output under some fallback key.
        EXPECT_EQ(EncryptionDecryption::EncryptBytes(Sequence(4), key, key, out), Code::InvalidKey);
        EXPECT_EQ(EncryptionKeyManager::GetDefaultLocalFileEncryptionStringPassword_FIXME(), "");
    }
    Log::RemoveSink(log);
    // The inner scope has closed, so the engine's shutdown is included in the count. Several
    // requests went to the empty table, yet the message may appear only once.
    EXPECT_EQ(log->Count("the settings hold no key block"), 1u);
}

// The fixture supplies settings, so the step succeeds with an empty error list. The messages are
// compared word for word.
TEST_F(KeyTableTest, TheStartUpStepCompletesTheManager) {
    EncryptionKeyManagerInitializationStep step;
    EXPECT_EQ(step.GetStartupMessage(), "EncryptionKeyManagerInitializationStep");
    EXPECT_EQ(step.GetInitializationName(), InitializationStepEnum::EncryptionKeyManager);
    EXPECT_TRUE(step.Initialize());
    EXPECT_EQ(step.GetSuccessMessage(), "EncryptionKeyManager initialized");
    EXPECT_TRUE(step.GetErrorList().empty());
}

}  // namespace
}  // namespace kelv
