/*
 * Checks that a bundle can be sealed into a container as encrypted text and opened again, and that
 * each key has its place in the key block. Inner serializes a small bundle, SealContainer wraps it
 * as a text asset, and UnsealContainer or a direct AES call turns it back into bytes that must
 * equal the input. The opposite cases use an unknown asset, wrong key lengths and altered keys.
 * The last test traces the slots end to end and cuts the content key from a patterned block.
 */
#include <gtest/gtest.h>

#include "platform/bundle/BundleRegistry.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/bundle/ContentBundleKey.h"
#include "platform/bundle/EncryptedContainer.h"
#include "platform/crypto/Crypto.h"

namespace kelv::bundle {
namespace {

// A fixture key of the tests' own, never a configured one.
const Bytes kKey = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                    0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};

// Uses EXPECT rather than ASSERT because ASSERT returns without a value, which a function
// returning Bytes can't do.
Bytes Inner(const std::string& name, const std::string& asset) {
    BundleWriter writer(name);
    EXPECT_EQ(writer.AddText(asset, "model of " + asset), BundleError::None);
    Bytes bytes;
    std::string message;
    EXPECT_EQ(writer.Serialize(bytes, message), BundleError::None);
    return bytes;
}

TEST(EncryptedContainer, a_sealed_bundle_loads_back_through_its_container) {
    const Bytes inner = Inner("playmodels", "SoccerBall");
    Bytes container;
    std::string message;
    ASSERT_EQ(SealContainer(inner, "playmodelsandenc", "playmodels", kKey, container, message),
              BundleError::None)
        << message;

    BundleRegistry registry;
    const auto outer = registry.LoadFromMemory(container);
    ASSERT_TRUE(outer) << outer.message;
    EXPECT_EQ(outer.bundle->Name(), "playmodelsandenc");
    EXPECT_EQ(outer.bundle->KindOf("playmodels"), AssetKind::Text);
    // The container holds cipher text, not the bundle in the clear.
    const auto text = outer.bundle->LoadAsset("playmodels");
    EXPECT_EQ(text->Text().find("SoccerBall"), std::string_view::npos);
    // AES-CBC with padding gives whole 16-byte blocks.
    EXPECT_EQ(text->bytes.size() % 16, 0u);

    Bytes decrypted;
    ASSERT_EQ(UnsealContainer(*outer.bundle, "playmodels", kKey, decrypted, message), BundleError::None)
        << message;
    // Compared before the move below, after which the contents of decrypted can't be relied on.
    EXPECT_EQ(decrypted, inner);
    const auto models = registry.LoadFromMemory(std::move(decrypted));
    ASSERT_TRUE(models) << models.message;
    EXPECT_TRUE(models.bundle->Contains("SoccerBall"));
    EXPECT_EQ(registry.LoadedBundleNames(), (std::vector<std::string>{"playmodelsandenc", "playmodels"}));
}

TEST(EncryptedContainer, the_container_holds_aes_cbc_under_the_key_as_key_and_vector) {
    const Bytes inner = Inner("spinturn_b_blu", "SpinTurn_B_blu");
    Bytes container;
    std::string message;
    ASSERT_EQ(SealContainer(inner, "spinturn_b_blu-andenc", "SpinTurn_B_blu", kKey, container, message),
              BundleError::None);
    std::unique_ptr<Bundle> outer;
    ASSERT_EQ(Bundle::Parse(container, outer, message), BundleError::None);
    const auto text = outer->LoadAsset("SpinTurn_B_blu", AssetKind::Text);
    ASSERT_TRUE(text);
    Bytes plain;
    // Decrypts with the cipher itself instead of UnsealContainer, so a change made alike to
    // sealing and unsealing still fails here. The key is passed twice, as key and as vector.
    ASSERT_EQ(crypto::AesCbcDecrypt(kKey, kKey, text->bytes, plain), crypto::CryptoResult::Ok);
    EXPECT_EQ(plain, inner);
}

TEST(EncryptedContainer, a_wrong_key_a_missing_asset_or_a_bad_key_length_never_gives_the_bundle) {
    Bytes container;
    std::string message;
    ASSERT_EQ(SealContainer(Inner("playmodels", "SoccerBall"), "playmodelsandenc", "playmodels", kKey,
                            container, message),
              BundleError::None);
    std::unique_ptr<Bundle> outer;
    ASSERT_EQ(Bundle::Parse(container, outer, message), BundleError::None);

    Bytes inner;
    EXPECT_EQ(UnsealContainer(*outer, "techniqueanimations", kKey, inner, message),
              BundleError::MissingAsset);
    EXPECT_TRUE(inner.empty());
    EXPECT_EQ(UnsealContainer(*outer, "playmodels", Bytes(8, 1), inner, message), BundleError::DecryptFailed);
    EXPECT_TRUE(inner.empty());

    // A wrong key either fails the padding check or gives bytes that are no bundle.
    Bytes wrongKey = kKey;
    for (int i = 0; i < 32; ++i) {
        // i + 1 runs from 1 to 32 and is never 0, so the XOR changes the first byte in every
        // round.
        wrongKey[0] = static_cast<uint8_t>(kKey[0] ^ (i + 1));
        const BundleError unsealed = UnsealContainer(*outer, "playmodels", wrongKey, inner, message);
        if (unsealed == BundleError::None) {
            std::unique_ptr<Bundle> bundle;
            // About one wrong key in 256 passes the padding check by chance, so success is allowed
            // here as long as the bytes don't parse.
            EXPECT_NE(Bundle::Parse(inner, bundle, message), BundleError::None);
        } else {
            EXPECT_EQ(unsealed, BundleError::DecryptFailed);
        }
        EXPECT_EQ(message.find(crypto::ToHex(wrongKey)), std::string::npos);
    }

    Bytes refused;
    EXPECT_NE(SealContainer(Inner("a", "b"), "c", "a", Bytes(15, 0), refused, message), BundleError::None);
    EXPECT_TRUE(refused.empty());
}

TEST(ContentBundleKey, resident_keys_lie_back_to_back_inside_the_block) {
    size_t end = 0;
    for (int value = 0; value < kResidentKeyCount; ++value) {
        const auto slot = ResidentKeySlotOf(value);
        ASSERT_TRUE(slot);
        EXPECT_EQ(slot->offset, end) << value;
        EXPECT_EQ(slot->length, value < 10 ? 8u : value < 20 ? 16u : 32u) << value;
        end = slot->offset + slot->length;
    }
    // Ten slots of 8 bytes, ten of 16 and ten of 32 make 80 + 160 + 320 = 560.
    EXPECT_EQ(end, 560u);
    EXPECT_FALSE(ResidentKeySlotOf(-1));
    EXPECT_FALSE(ResidentKeySlotOf(30));

    Bytes block(2048);
    // The factor 7 is odd, so the byte values repeat only after 256 positions and a key cut from a
    // nearby offset would differ.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
    const auto key = ContentBundleKeyFromKeyBlock(block);
    ASSERT_TRUE(key);
    // Offset 112 is slot 12: 80 bytes of short keys, then two slots of 16.
    EXPECT_EQ(Bytes(key->begin(), key->end()), Bytes(block.begin() + 112, block.begin() + 128));
    EXPECT_FALSE(ContentBundleKeyFromKeyBlock(Bytes(2047)));
}

}  // namespace
}  // namespace kelv::bundle
