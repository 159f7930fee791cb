/*
 * Checks the ciphers, digests, Base64, random bytes and key derivation against published vectors,
 * raw OpenSSL results and damaged input. The CBC tests work in both directions: what the module
 * encrypts is decrypted by RawCbc with padding off, which makes the pad bytes visible, and blocks
 * padded by hand are encrypted by RawCbc and handed to the module. Several refusal tests fill the
 * output buffer beforehand, because a failed call has to leave it empty and a buffer that started
 * empty would prove nothing.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <string>
#include <vector>

#include "platform/crypto/Crypto.h"

namespace kelv::crypto {
namespace {

// Reads two digits at a time, so "2b7e" gives 0x2b and 0x7e. The bound i + 1 < size drops an odd
// last digit and gives an empty result for empty text; a pair that does not start with a number
// makes std::stoi throw.
Bytes FromHex(std::string_view hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

Bytes FromText(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Raw OpenSSL CBC without padding: the reference our own padding is checked against.
Bytes RawCbc(const char* name, OSSL_LIB_CTX* libctx, bool encrypt, const Bytes& key, const Bytes& iv,
             const Bytes& in) {
    // A null libctx means OpenSSL's default library context. The fetched cipher is owned here and
    // has to be freed, as does the context made below.
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(libctx, name, nullptr);
    EXPECT_NE(cipher, nullptr);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex2(ctx, cipher, key.data(), iv.data(), encrypt ? 1 : 0, nullptr);
    // Set after the init call, because padding belongs to an initialised context. Left on, OpenSSL
    // would append its own PKCS #7 block when encrypting, and check and strip one when decrypting,
    // which would hide the bytes the tests want to see. With it off, the input must be whole
    // blocks.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    // EVP_CipherUpdate may be given room for one block beyond the input; the resize below cuts the
    // buffer back to what was written.
    Bytes out(in.size() + 16);
    int n = 0, f = 0;
    EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
    EVP_CipherFinal_ex(ctx, out.data() + n, &f);
    out.resize(static_cast<size_t>(n + f));
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    return out;
}

// The AES-128 form of RawCbc, so key and IV are 16 bytes each.
Bytes RawAes(bool encrypt, const Bytes& key, const Bytes& iv, const Bytes& in) {
    return RawCbc("AES-128-CBC", nullptr, encrypt, key, iv, in);
}

// NIST SP 800-38A, F.2.1 CBC-AES128.
const Bytes kNistKey = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
const Bytes kNistIv = FromHex("000102030405060708090a0b0c0d0e0f");
// 64 bytes, exactly four AES blocks, so encrypting it through the module has to add a complete
// fifth block.
const Bytes kNistPlain = FromHex(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
const Bytes kNistCipher = FromHex(
    "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
    "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");

// Fixed key and IV for tests that need no published values. Since they are the same on each call,
// any difference between two encryptions of one text must come from the padding.
Bytes Key16() { return Bytes(16, 0x5A); }
Bytes Iv16() { return Bytes(16, 0xA5); }

// ---------------------------------------------------------------------------------------------
// AES-128-CBC with ISO 10126 padding
// ---------------------------------------------------------------------------------------------

TEST(AesCbc, EncryptionMatchesTheNistVectorFollowedByOneBlockOfPadding) {
    Bytes cipher;
    ASSERT_EQ(AesCbcEncrypt(kNistKey, kNistIv, kNistPlain, cipher), CryptoResult::Ok);
    ASSERT_EQ(cipher.size(), kNistCipher.size() + 16);
    // Only the first 64 bytes can be compared with the vector. A CBC block depends on the blocks
    // before it and not on later ones, so the padding leaves these unchanged, while the fifth
    // block differs from run to run with its random bytes.
    EXPECT_EQ(Bytes(cipher.begin(), cipher.begin() + 64), kNistCipher);
    // The extra block is a whole block of padding: last byte 16.
    const Bytes raw = RawAes(false, kNistKey, kNistIv, cipher);
    EXPECT_EQ(raw.back(), 16);
}

TEST(AesCbc, DecryptsTheNistVectorWithAForeignPaddingBlock) {
    // A pad block made elsewhere: arbitrary bytes, last byte 16, chained from the last block.
    Bytes padBlock(16, 0xEE);
    // ISO 10126 gives meaning to the last byte alone, so the 0xEE bytes before it must be ignored
    // by the reader.
    padBlock.back() = 16;
    // In CBC each block is mixed with the cipher block before it. Using the last vector block as
    // IV makes the separately encrypted pad block a valid continuation of the message.
    const Bytes lastBlock(kNistCipher.end() - 16, kNistCipher.end());
    Bytes cipher = kNistCipher;
    const Bytes encryptedPad = RawAes(true, kNistKey, lastBlock, padBlock);
    cipher.insert(cipher.end(), encryptedPad.begin(), encryptedPad.end());

    Bytes plain;
    ASSERT_EQ(AesCbcDecrypt(kNistKey, kNistIv, cipher, plain), CryptoResult::Ok);
    EXPECT_EQ(plain, kNistPlain);
}

TEST(AesCbc, EveryPadLengthFromOneToSixteenIsWrittenAndRead) {
    // Lengths 0 to 47 go through each pad length three times, and 48 ends on a block boundary once
    // more.
    for (size_t length = 0; length <= 48; ++length) {
        SCOPED_TRACE(length);
        Bytes plain(length);
        // The step of 7 gives neighbouring bytes different values, so a shifted or reordered
        // result would not compare equal. Values above 255 wrap in the cast, for example 47 * 7 +
        // 1 = 330 becomes 74.
        for (size_t i = 0; i < length; ++i) plain[i] = static_cast<uint8_t>(i * 7 + 1);
        // Runs from 1 to 16 and is never 0: length 5 gives 11, length 15 gives 1, and length 16
        // gives 16, a whole extra block. Without that extra block a reader could not tell data
        // from padding.
        const size_t padLength = 16 - length % 16;

        Bytes cipher;
        ASSERT_EQ(AesCbcEncrypt(Key16(), Iv16(), plain, cipher), CryptoResult::Ok);
        ASSERT_EQ(cipher.size(), length + padLength);
        const Bytes raw = RawAes(false, Key16(), Iv16(), cipher);
        EXPECT_EQ(raw.back(), padLength);
        EXPECT_EQ(Bytes(raw.begin(), raw.begin() + length), plain);

        // And a file padded by someone else with zero pad bytes reads back too.
        Bytes foreign = plain;
        // The resize keeps the plain bytes and appends zeros; only the final byte is then
        // overwritten with the pad length. For length 5 that is ten zeros and an 11.
        foreign.resize(length + padLength, 0);
        foreign.back() = static_cast<uint8_t>(padLength);
        Bytes back;
        ASSERT_EQ(AesCbcDecrypt(Key16(), Iv16(), RawAes(true, Key16(), Iv16(), foreign), back),
                  CryptoResult::Ok);
        EXPECT_EQ(back, plain);
    }
}

TEST(AesCbc, PadBytesAreRandomSoTwoEncryptionsDifferAndBothDecrypt) {
    // Ten bytes leave a pad of 6: five random bytes and the length byte.
    const Bytes plain = FromText("same bytes");
    Bytes a, b, backA, backB;
    ASSERT_EQ(AesCbcEncrypt(Key16(), Iv16(), plain, a), CryptoResult::Ok);
    ASSERT_EQ(AesCbcEncrypt(Key16(), Iv16(), plain, b), CryptoResult::Ok);
    EXPECT_NE(a, b);  // 5 random pad bytes: equal by chance once in 2^40
    ASSERT_EQ(AesCbcDecrypt(Key16(), Iv16(), a, backA), CryptoResult::Ok);
    ASSERT_EQ(AesCbcDecrypt(Key16(), Iv16(), b, backB), CryptoResult::Ok);
    EXPECT_EQ(backA, plain);
    EXPECT_EQ(backB, plain);
}

TEST(AesCbc, OneBufferMayBeInputAndOutput) {
    const Bytes plain = FromText("decrypted in place, as a loader may do it");
    Bytes buffer = plain;
    // The result is longer than the input it shares a vector with. An implementation that cleared
    // or resized the output before reading the input would lose the text here.
    ASSERT_EQ(AesCbcEncrypt(Key16(), Iv16(), buffer, buffer), CryptoResult::Ok);
    // 41 bytes of text and 7 of padding.
    EXPECT_EQ(buffer.size(), 48u);
    ASSERT_EQ(AesCbcDecrypt(Key16(), Iv16(), buffer, buffer), CryptoResult::Ok);
    EXPECT_EQ(buffer, plain);
    buffer = plain;
    // The same demand on the DES functions, whose 8-byte blocks also bring 41 bytes to 48.
    ASSERT_EQ(DesCbcEncrypt(Bytes(8, 1), Bytes(8, 2), buffer, buffer), CryptoResult::Ok);
    ASSERT_EQ(DesCbcDecrypt(Bytes(8, 1), Bytes(8, 2), buffer, buffer), CryptoResult::Ok);
    EXPECT_EQ(buffer, plain);
}

TEST(AesCbc, WrongKeyAndIvLengthsAreRefusedAndLeaveNoOutput) {
    struct Case {
        size_t key, iv;
        CryptoResult expected;
    };
    // Each case has just one wrong length, so the expected result does not depend on which length
    // is checked first. Key lengths 8 and 32 would suit DES and AES-256 but must not be accepted
    // here.
    const Case cases[] = {
        {0, 16, CryptoResult::BadKeyLength},  {8, 16, CryptoResult::BadKeyLength},
        {15, 16, CryptoResult::BadKeyLength}, {17, 16, CryptoResult::BadKeyLength},
        {32, 16, CryptoResult::BadKeyLength}, {16, 0, CryptoResult::BadIvLength},
        {16, 8, CryptoResult::BadIvLength},   {16, 17, CryptoResult::BadIvLength},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << "/" << c.iv);
        Bytes out{1, 2, 3};
        EXPECT_EQ(AesCbcEncrypt(Bytes(c.key, 1), Bytes(c.iv, 2), FromText("x"), out), c.expected);
        EXPECT_TRUE(out.empty());
        out = {1, 2, 3};
        // The cipher text is one whole block, so its length cannot be the cause of the refusal.
        EXPECT_EQ(AesCbcDecrypt(Bytes(c.key, 1), Bytes(c.iv, 2), Bytes(16, 0), out), c.expected);
        EXPECT_TRUE(out.empty());
    }
}

TEST(AesCbc, DamagedCipherTextIsRefused) {
    struct Case {
        const char* name;
        Bytes cipher;
        CryptoResult expected;
    };
    // Encrypts one block without padding, so that decryption yields exactly the chosen last byte
    // and the pad check sees a value the module's own encryption would not write.
    auto withLastByte = [](uint8_t last) {
        Bytes block(16, 0x33);
        block.back() = last;
        return RawAes(true, Key16(), Iv16(), block);
    };
    // Cipher text must be a non-empty multiple of 16 bytes, otherwise the answer is BadInput. The
    // last three cases pass that test and fail later, since a pad length has to lie between 1 and
    // 16.
    const Case cases[] = {
        {"empty", {}, CryptoResult::BadInput},
        {"not whole blocks", Bytes(17, 1), CryptoResult::BadInput},
        {"short block", Bytes(15, 1), CryptoResult::BadInput},
        {"pad length 0", withLastByte(0), CryptoResult::BadPadding},
        {"pad length 17", withLastByte(17), CryptoResult::BadPadding},
        {"pad length 255", withLastByte(255), CryptoResult::BadPadding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes out{9};
        EXPECT_EQ(AesCbcDecrypt(Key16(), Iv16(), c.cipher, out), c.expected);
        EXPECT_TRUE(out.empty());
    }
}

TEST(AesCbc, DecryptingWithAnotherKeyFailsOrGivesOtherBytes) {
    const Bytes plain = FromText("the registry of downloaded assets");
    Bytes cipher;
    ASSERT_EQ(AesCbcEncrypt(Key16(), Iv16(), plain, cipher), CryptoResult::Ok);
    // None of these keys equals Key16, whose bytes are 0x5A.
    for (uint8_t k = 0; k < 32; ++k) {
        Bytes out;
        const CryptoResult r = AesCbcDecrypt(Bytes(16, k), Iv16(), cipher, out);
        // Success is allowed. ISO 10126 checks only the last byte, and noise falls within 1 to 16
        // for about 16 values in 256, so roughly two of the 32 wrong keys may report Ok. CBC
        // cannot detect a wrong key, so callers must not take Ok as proof of the right one.
        if (r == CryptoResult::Ok) {
            EXPECT_NE(out, plain);
        } else {
            EXPECT_EQ(r, CryptoResult::BadPadding);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// DES-CBC with PKCS #7
// ---------------------------------------------------------------------------------------------

TEST(DesCbc, IsAvailableFromThePrivateLegacyContext) {
    // Asked first, so that the checks on the default context below run with DES already available.
    ASSERT_TRUE(DesAvailable());
    // The default context keeps its implicit default provider: AES still fetches from it, and
    // the legacy provider was not loaded into it.
    EXPECT_FALSE(OSSL_PROVIDER_available(nullptr, "legacy"));
    // Loading a provider explicitly into a context stops OpenSSL from loading the default one
    // there by itself. This fetch would then fail, and with it other users of the default context.
    EVP_CIPHER* aes = EVP_CIPHER_fetch(nullptr, "AES-128-CBC", nullptr);
    EXPECT_NE(aes, nullptr);
    EVP_CIPHER_free(aes);
}

TEST(DesCbc, MatchesTheFips81ExampleAndRoundTrips) {
    // FIPS 81, CBC example: "Now is the time for all ".
    const Bytes key = FromHex("0123456789abcdef");
    const Bytes iv = FromHex("1234567890abcdef");
    const Bytes plain = FromText("Now is the time for all ");
    Bytes cipher;
    ASSERT_EQ(DesCbcEncrypt(key, iv, plain, cipher), CryptoResult::Ok);
    ASSERT_EQ(cipher.size(), 32u);  // 24 bytes and a whole block of PKCS #7 padding
    // The published example covers the three text blocks; the fourth block is padding and is left
    // out of the comparison.
    EXPECT_EQ(ToHex(std::span(cipher).first(24)), "e5c7cdde872bf27c43e934008c389c0f683788499a7c05f6");
    Bytes back;
    ASSERT_EQ(DesCbcDecrypt(key, iv, cipher, back), CryptoResult::Ok);
    EXPECT_EQ(back, plain);

    // Lengths on both sides of the 8-byte boundary, with the key serving as IV as well because
    // both are 8 bytes.
    for (size_t length : {0, 1, 7, 8, 9, 100}) {
        Bytes p(length, 'k'), c, b;
        ASSERT_EQ(DesCbcEncrypt(key, key, p, c), CryptoResult::Ok);
        // Adding 1 after the division gives multiples of 8 a whole pad block: 7 gives 8, 8 gives
        // 16 and 100 gives 104.
        EXPECT_EQ(c.size(), (length / 8 + 1) * 8);
        ASSERT_EQ(DesCbcDecrypt(key, key, c, b), CryptoResult::Ok);
        EXPECT_EQ(b, p);
    }
}

TEST(DesCbc, RefusesWrongLengthsAndDamagedPadding) {
    const Bytes key(8, 'k');
    Bytes out;
    EXPECT_EQ(DesCbcEncrypt(Bytes(16, 1), key, FromText("x"), out), CryptoResult::BadKeyLength);
    EXPECT_EQ(DesCbcEncrypt(key, Bytes(16, 1), FromText("x"), out), CryptoResult::BadIvLength);
    // 12 bytes are a block and a half; the empty input below is refused with the same result.
    EXPECT_EQ(DesCbcDecrypt(key, key, Bytes(12, 1), out), CryptoResult::BadInput);
    EXPECT_EQ(DesCbcDecrypt(key, key, {}, out), CryptoResult::BadInput);

    Bytes cipher;
    ASSERT_EQ(DesCbcEncrypt(key, key, FromText("state"), cipher), CryptoResult::Ok);
    // Any change to the only block turns it into noise, which passes PKCS #7 only by chance
    // (about 1 in 256); the rest must be refused, never returned as text.
    int refused = 0;
    // Starts at 1 because flipping with 0 would leave the cipher text intact and decrypt
    // correctly.
    for (int flip = 1; flip < 256; ++flip) {
        Bytes damaged = cipher;
        damaged.back() ^= static_cast<uint8_t>(flip);
        const CryptoResult r = DesCbcDecrypt(key, key, damaged, out);
        refused += r == CryptoResult::BadPadding;
        // The buffer is reused between rounds and may still hold bytes from a change that passed,
        // so a refusal has to clear it.
        if (r == CryptoResult::BadPadding) EXPECT_TRUE(out.empty());
    }
    // Allows 15 of the 255 changes to pass, well above the one or so expected. Key, IV, text and
    // PKCS #7 padding are all fixed, so the count is the same on each run.
    EXPECT_GE(refused, 240);
}

// ---------------------------------------------------------------------------------------------
// Digests, Base64, random
// ---------------------------------------------------------------------------------------------

TEST(Digests, MatchPublishedValues) {
    // An empty message is valid input with a digest of its own.
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(ToHex(Sha256(FromText("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(ToHex(HmacSha256(FromText("Jefe"), FromText("what do ya want for nothing?"))),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(Base64, EncodesAndDecodesTheRfc4648Vectors) {
    // Covers the three possible endings: one byte left over gives two pad characters, two give
    // one, and a multiple of three gives none.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64Encode(FromText(plain)), encoded);
        Bytes out;
        ASSERT_TRUE(Base64Decode(encoded, out)) << encoded;
        EXPECT_EQ(out, FromText(plain));
    }
    // All byte values at once. Unlike the short vectors, this encoding contains '+' and '/', and
    // 256 bytes leave one over, so it ends in "==".
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    Bytes back;
    ASSERT_TRUE(Base64Decode(Base64Encode(all), back));
    EXPECT_EQ(back, all);
}

TEST(Base64, RefusesEverythingButTheCanonicalForm) {
    // The last two entries are well formed but carry stray bits. 'h' is 33, binary 100001, and a
    // one-byte quantum uses only its top two bits, so the low four must be zero as in "Zg==".
    // Accepting such forms would let several texts decode to the same bytes.
    const char* refused[] = {
        "Zg",        // length not a multiple of 4
        "Zg=",       //
        "Zm9v\n",    // line break
        "Zm 9v",     // blank
        "Zm9-",      // URL-safe alphabet
        "Zm9_",      //
        "Z===",      // three pad characters
        "=Zm9",      // padding first
        "Zg==Zm9v",  // padding before the end
        "Zm=v",      // padding in the middle of a quantum
        "Zh==",      // non-zero bits below the last byte
        "Zm9=",      //
    };
    for (const char* text : refused) {
        Bytes out{1};
        EXPECT_FALSE(Base64Decode(text, out)) << text;
        EXPECT_TRUE(out.empty()) << text;
    }
    Bytes out;
    // The explicit length keeps the NUL in the view. Built from a plain C string, the text would
    // end after "Zm9" and be refused for its length instead.
    EXPECT_FALSE(Base64Decode(std::string_view("Zm9\0", 4), out));
}

TEST(Random, FillsBuffersOfAnyLength) {
    std::array<uint8_t, 32> a{}, b{};
    ASSERT_TRUE(RandomBytes(a));
    ASSERT_TRUE(RandomBytes(b));
    // Both arrays start as zeros, so a call that reported success without writing would leave them
    // equal and fail here.
    EXPECT_NE(a, b);
    // Nothing to fill counts as success, so callers need no special case for an empty span.
    EXPECT_TRUE(RandomBytes(std::span<uint8_t>()));
    Bytes big(1 << 20);
    EXPECT_TRUE(RandomBytes(big));
}

// ---------------------------------------------------------------------------------------------
// PBKDF2 and AES-256-GCM
// ---------------------------------------------------------------------------------------------

TEST(DeriveKey, MatchesPublishedPbkdf2HmacSha256Vectors) {
    struct Case {
        int iterations;
        const char* hex;
    };
    // Only the iteration count varies. The 32-byte key is exactly one SHA-256 output, so these
    // vectors exercise a single PBKDF2 output block.
    const Case cases[] = {
        {1, "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b"},
        {2, "ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43"},
        {4096, "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a"},
    };
    for (const Case& c : cases) {
        std::array<uint8_t, 32> key{};
        ASSERT_TRUE(DeriveKey("password", FromText("salt"), c.iterations, key));
        EXPECT_EQ(ToHex(key), c.hex);
    }
    std::array<uint8_t, 32> key{};
    // Zero iterations and an empty key buffer are both refused instead of reporting a key that was
    // not derived.
    EXPECT_FALSE(DeriveKey("password", FromText("salt"), 0, key));
    EXPECT_FALSE(DeriveKey("password", FromText("salt"), 1, std::span<uint8_t>()));
}

TEST(AesGcm, MatchesThePublishedGcmTestCase14) {
    const Bytes key(32, 0), nonce(12, 0), plain(16, 0);
    Bytes out;
    ASSERT_TRUE(AesGcmEncrypt(key, nonce, {}, plain, out));
    // The output is the cipher text followed by the tag, 16 bytes each in this case. Stored data
    // depends on that order.
    EXPECT_EQ(ToHex(out), "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919");
    Bytes back;
    ASSERT_TRUE(AesGcmDecrypt(key, nonce, {}, out, back));
    EXPECT_EQ(back, plain);
}

TEST(AesGcm, AnyChangeToCipherTextTagOrAssociatedDataIsRefused) {
    const Bytes key(32, 7), nonce(12, 3), aad = FromText("header"), plain = FromText("typed values");
    Bytes sealed;
    ASSERT_TRUE(AesGcmEncrypt(key, nonce, aad, plain, sealed));
    Bytes out;
    // 12 bytes of text and a 16-byte tag make 28 rounds, each flipping one bit of one byte, so
    // both parts are covered.
    for (size_t i = 0; i < sealed.size(); ++i) {
        Bytes damaged = sealed;
        damaged[i] ^= 0x40;
        EXPECT_FALSE(AesGcmDecrypt(key, nonce, aad, damaged, out)) << i;
        EXPECT_TRUE(out.empty());
    }
    // The associated data is authenticated but not stored in the sealed bytes, so the reader must
    // supply the very same bytes; one changed letter is enough to fail.
    EXPECT_FALSE(AesGcmDecrypt(key, nonce, FromText("Header"), sealed, out));
    EXPECT_FALSE(AesGcmDecrypt(Bytes(32, 8), nonce, aad, sealed, out));
    EXPECT_FALSE(AesGcmDecrypt(key, nonce, aad, Bytes(sealed.begin(), sealed.end() - 1), out));
    // Shorter than a tag, so there is nothing that could be verified.
    EXPECT_FALSE(AesGcmDecrypt(key, nonce, aad, Bytes(15, 0), out));
    // Only 32-byte keys and 12-byte nonces are taken, although AES-GCM itself is defined for other
    // lengths.
    EXPECT_FALSE(AesGcmEncrypt(Bytes(16, 7), nonce, aad, plain, out));
    EXPECT_FALSE(AesGcmEncrypt(key, Bytes(16, 3), aad, plain, out));
    // The untouched input still opens, which shows that the refusals above came from the changes
    // made.
    ASSERT_TRUE(AesGcmDecrypt(key, nonce, aad, sealed, out));
    EXPECT_EQ(out, plain);
}

TEST(SecureZero, ClearsTheBuffer) {
    Bytes secret(40, 0xAB);
    SecureZero(secret);
    // Comparing whole vectors also checks that the length stays 40: the bytes are cleared, not
    // removed.
    EXPECT_EQ(secret, Bytes(40, 0));
}

}  // namespace
}  // namespace kelv::crypto
