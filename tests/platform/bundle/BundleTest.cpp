/*
 * Checks the bundle format from both sides: what BundleWriter writes must be readable by
 * Bundle::Parse, and altered bytes must be refused with the fitting error. Most tests start from
 * SmallBundle, and ParseOk turns its bytes into a Bundle. The damage tests overwrite fields at
 * fixed offsets with PutU32 and PutU64. After an edit behind the header they must call Reseal, or
 * the checksum would reject the bytes before the check under test is reached.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/bundle/Bundle.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/crypto/Crypto.h"

namespace kelv::bundle {
namespace {

// The damage cases depend on this content: the 10-byte bundle name fixes where the index starts,
// and "SoccerBall" must stay the first asset. "Empty" adds a payload of zero length.
Bytes SmallBundle() {
    BundleWriter writer("playmodels");
    EXPECT_EQ(writer.AddText("SoccerBall", "kelv-placeholder-mesh 1\n"), BundleError::None);
    const uint8_t mesh[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(writer.Add("Cone", AssetKind::Mesh, mesh), BundleError::None);
    EXPECT_EQ(writer.Add("Empty", AssetKind::Bytes, {}), BundleError::None);
    Bytes bytes;
    std::string message;
    EXPECT_EQ(writer.Serialize(bytes, message), BundleError::None) << message;
    return bytes;
}

// On failure the check is recorded and a null pointer comes back, so a caller should assert the
// result before using it.
std::unique_ptr<Bundle> ParseOk(Bytes bytes) {
    std::unique_ptr<Bundle> bundle;
    std::string message;
    EXPECT_EQ(Bundle::Parse(std::move(bytes), bundle, message), BundleError::None) << message;
    return bundle;
}

// Recomputes the checksum after a test edits the bytes, so that the structure checks behind it are
// what the test reaches.
void Reseal(Bytes& bytes) {
    // The digest covers what follows the header, so edits to header fields alone leave it valid.
    const auto digest = crypto::Sha256(std::span<const uint8_t>(bytes).subspan(BundleLimits::kHeaderBytes));
    // The 32-byte digest is stored inside the header, at bytes 24 to 55, outside the range it
    // covers.
    std::memcpy(bytes.data() + 24, digest.data(), digest.size());
}

// Writes the lowest byte first whatever the host's byte order: 200 becomes C8 00 00 00. The four
// bytes at the offset must already exist, as nothing is resized.
void PutU32(Bytes& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutU64(Bytes& bytes, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The small bundle's first index entry starts after the header and the 10-byte name.
constexpr size_t kFirstEntry = BundleLimits::kHeaderBytes + 10;

TEST(Bundle, a_written_bundle_reads_back_with_its_name_assets_kinds_and_bytes) {
    auto bundle = ParseOk(SmallBundle());
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->Name(), "playmodels");
    // Names come back in the order they were added, not sorted.
    EXPECT_EQ(bundle->AssetNames(), (std::vector<std::string>{"SoccerBall", "Cone", "Empty"}));
    EXPECT_TRUE(bundle->Contains("SoccerBall"));
    EXPECT_FALSE(bundle->Contains("soccerball"));  // names are exact
    EXPECT_FALSE(bundle->Contains(""));
    EXPECT_EQ(bundle->KindOf("Cone"), AssetKind::Mesh);
    EXPECT_EQ(bundle->KindOf("Missing"), std::nullopt);

    const auto ball = bundle->LoadAsset("SoccerBall");
    ASSERT_TRUE(ball);
    EXPECT_EQ(ball->kind, AssetKind::Text);
    EXPECT_EQ(ball->Text(), "kelv-placeholder-mesh 1\n");
    const auto cone = bundle->LoadAsset("Cone", AssetKind::Mesh);
    ASSERT_TRUE(cone);
    EXPECT_EQ(Bytes(cone->bytes.begin(), cone->bytes.end()), (Bytes{1, 2, 3, 4, 5}));
    const auto empty = bundle->LoadAsset("Empty");
    // An asset without bytes still loads as a live object, which sets it apart from a missing one,
    // whose handle is false.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->bytes.empty());
}

TEST(Bundle, loading_an_asset_twice_gives_the_same_object_and_a_wrong_kind_gives_none) {
    auto bundle = ParseOk(SmallBundle());
    const auto first = bundle->LoadAsset("Cone");
    const auto second = bundle->LoadAsset("Cone");
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(bundle->LoadedObjectCount(), 1u);
    // The asset is already loaded as a mesh, so the kind has to be compared for a cached object
    // too. Neither failed request adds to the count of loaded objects.
    EXPECT_FALSE(bundle->LoadAsset("Cone", AssetKind::Text));
    EXPECT_FALSE(bundle->LoadAsset("Nothing"));
    EXPECT_EQ(bundle->LoadedObjectCount(), 1u);
}

TEST(Bundle, released_objects_read_empty_but_a_held_copy_keeps_its_bytes) {
    auto bundle = ParseOk(SmallBundle());
    const auto ref = bundle->LoadAsset("SoccerBall");
    // Lock turns the handle into a shared owner. The plain handle above owns nothing, so it is the
    // one that turns false on release.
    std::shared_ptr<const BundleAsset> held = bundle->LoadAsset("Cone").Lock();
    bundle->ReleaseLoadedObjects();
    EXPECT_FALSE(ref);
    bundle.reset();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->bytes.size(), 5u);  // shares the buffer, so it outlives the bundle
    EXPECT_EQ(held->bytes[4], 5);
}

TEST(Bundle, the_writer_refuses_bad_and_duplicate_names) {
    BundleWriter writer("b");
    EXPECT_EQ(writer.AddText("a", "1"), BundleError::None);
    EXPECT_EQ(writer.AddText("a", "2"), BundleError::DuplicateName);
    // One sample for each rule: no empty name, no control character, no zero byte, valid UTF-8 and
    // a limited length. In "\xC3\x28" the first byte announces a two-byte character, but 0x28
    // cannot continue one. The length 5 keeps the zero byte and the "x" after it.
    for (const std::string& bad : {std::string(), std::string("tab\there"), std::string("nul\0x", 5),
                                   std::string("\xC3\x28"), std::string(1025, 'n')}) {
        EXPECT_EQ(writer.AddText(bad, "x"), BundleError::InvalidName) << bad;
    }
    EXPECT_EQ(writer.AssetCount(), 1u);
    EXPECT_EQ(writer.AddText("Über(1) name.x", "ok"), BundleError::None);  // UTF-8, spaces, brackets

    Bytes bytes;
    std::string message;
    // The constructor accepts the empty bundle name; the error appears when the bundle is
    // serialized.
    EXPECT_EQ(BundleWriter("").Serialize(bytes, message), BundleError::InvalidName);
}

TEST(Bundle, a_bundle_without_assets_is_valid) {
    Bytes bytes;
    std::string message;
    ASSERT_EQ(BundleWriter("empty").Serialize(bytes, message), BundleError::None);
    auto bundle = ParseOk(bytes);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->AssetCount(), 0u);
    EXPECT_FALSE(bundle->Contains("x"));
}

// One way to spoil a valid bundle: damage edits the bytes in place, and expected is the error
// Parse must then give.
struct DamageCase {
    const char* what;
    std::function<void(Bytes&)> damage;
    BundleError expected;
};

TEST(Bundle, damaged_truncated_and_foreign_bytes_give_a_clear_error_and_no_bundle) {
    const std::vector<DamageCase> cases = {
        {"empty input", [](Bytes& b) { b.clear(); }, BundleError::NotABundle},
        {"foreign file",
         [](Bytes& b) {
             // Ten bytes are also too few for a header, yet the expected error is NotABundle.
             // Foreign content must be recognised before the length is judged; only a genuine
             // start that is cut off counts as Truncated.
             b.assign({'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0});
         },
         BundleError::NotABundle},
        {"header cut short", [](Bytes& b) { b.resize(40); }, BundleError::Truncated},
        {"cut in the payload", [](Bytes& b) { b.pop_back(); }, BundleError::Truncated},
        {"extra bytes at the end", [](Bytes& b) { b.push_back(0); }, BundleError::Damaged},
        {"a payload byte flipped", [](Bytes& b) { b.back() ^= 0x40; }, BundleError::Damaged},
        {"newer format version", [](Bytes& b) { b[8] = 2; }, BundleError::UnsupportedVersion},
        {"unknown flags", [](Bytes& b) { b[10] = 1; }, BundleError::Damaged},
        {"declared length beyond the limit", [](Bytes& b) { PutU64(b, 16, uint64_t{1} << 40); },
         BundleError::TooLarge},
        {"asset count far beyond the bytes",
         [](Bytes& b) {
             // Offset 12 holds the asset count. The file has three entries, so a count of
             // 4294967295 must be refused against the bytes present, not used to reserve memory.
             PutU32(b, 12, 0xFFFFFFFFu);
             Reseal(b);
         },
         BundleError::Damaged},
        {"bundle name longer than the file",
         [](Bytes& b) {
             // Offset 56 holds the length of the bundle name, here 200 in place of 10.
             PutU32(b, 56, 200);
             Reseal(b);
         },
         BundleError::Damaged},
        {"bundle name with a control character",
         [](Bytes& b) {
             // Changes the first byte of the name and leaves its length alone, so the structure
             // stays sound and the name rule itself is what fails.
             b[BundleLimits::kHeaderBytes] = '\n';
             Reseal(b);
         },
         BundleError::InvalidName},
        {"unknown asset kind",
         [](Bytes& b) {
             // The kind follows the 4-byte name length at the start of an index entry.
             b[kFirstEntry + 4] = 99;
             Reseal(b);
         },
         BundleError::Damaged},
        {"asset name length beyond the limit",
         [](Bytes& b) {
             // An index entry begins with the length of its asset name, which is 10 for
             // "SoccerBall".
             PutU32(b, kFirstEntry, 5000);
             Reseal(b);
         },
         BundleError::Damaged},
        {"payload offset outside the file",
         [](Bytes& b) {
             // The offset becomes 2^64 - 4. Added to the 24-byte payload length it wraps around to
             // 20, so a check on the plain sum would take it for a place inside the file.
             PutU64(b, kFirstEntry + 8, ~uint64_t{0} - 3);
             Reseal(b);
         },
         BundleError::Damaged},
        {"payload length wrapping around",
         [](Bytes& b) {
             // With a length of 2^64 - 1 the sum of offset and length wraps to one less than the
             // offset, which again looks small enough if just the sum is compared.
             PutU64(b, kFirstEntry + 16, ~uint64_t{0});
             Reseal(b);
         },
         BundleError::Damaged},
        {"payloads overlapping",
         [](Bytes& b) {
             PutU64(b, kFirstEntry + 16, 1);
             Reseal(b);
         },
         BundleError::Damaged},
    };
    for (const DamageCase& c : cases) {
        // Each case starts from a fresh bundle, so damage does not add up from one case to the
        // next.
        Bytes bytes = SmallBundle();
        c.damage(bytes);
        std::unique_ptr<Bundle> bundle;
        std::string message;
        EXPECT_EQ(Bundle::Parse(bytes, bundle, message), c.expected) << c.what << ": " << message;
        // A failed parse must leave the output pointer null and still explain itself in the
        // message.
        EXPECT_FALSE(bundle) << c.what;
        EXPECT_FALSE(message.empty()) << c.what;
    }
}

// The writer refuses duplicate names, so the file is written with "aa" and "ab" and then edited.
// Both names have two letters, which keeps every length and offset in the index valid.
TEST(Bundle, two_assets_of_one_name_in_a_file_are_refused) {
    BundleWriter writer("b");
    ASSERT_EQ(writer.AddText("aa", "1"), BundleError::None);
    ASSERT_EQ(writer.AddText("ab", "2"), BundleError::None);
    Bytes bytes;
    std::string message;
    ASSERT_EQ(writer.Serialize(bytes, message), BundleError::None);
    // Rename the second asset "ab" to "aa" in the index.
    const size_t second = BundleLimits::kHeaderBytes + 1 + BundleLimits::kIndexEntryFixedBytes + 2 +
                          BundleLimits::kIndexEntryFixedBytes;
    // Confirms that the computed offset, past the one-byte bundle name and the whole first entry,
    // really lands on the second asset's name before anything is overwritten.
    ASSERT_EQ(bytes[second + 1], 'b');
    bytes[second + 1] = 'a';
    // The index lies under the checksum, so without this the result would be Damaged instead of
    // DuplicateName.
    Reseal(bytes);
    std::unique_ptr<Bundle> bundle;
    EXPECT_EQ(Bundle::Parse(bytes, bundle, message), BundleError::DuplicateName);
}

}  // namespace
}  // namespace kelv::bundle
