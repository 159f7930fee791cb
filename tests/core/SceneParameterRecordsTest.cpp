/*
 * Puts four scene parameter records through the same checks of default values, Reset, copy
 * construction and CopyFrom. For each record type, Fill sets known values, Fields flattens them
 * into one string, and Want gives the strings expected after each operation. The return URL is not
 * part of Fields, so it is checked on its own: Reset and CopyFrom leave it alone, while
 * construction from a pointer to another record takes it over. A separate test checks that a
 * record handed over by base pointer can be told by its dynamic type.
 */
#include "core/PlaybookComponentSceneParameters.h"
#include "core/PlaybookMediaSceneParameters.h"
#include "core/TechniqueComponentSceneParameters.h"
#include "core/TechniqueMediaSceneParameters.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace kelv {
namespace {

// Every text field of each record, as the scenes read them, in declaration order.
std::string Fields(const PlaybookComponentSceneParameters& p) {
    // An empty field still leaves its separators, so four empty fields read "|||" and a missing
    // value shows which field it was.
    return p.GetSportAssetID() + "|" + p.GetSportConfigurationAssetID() + "|" + p.GetSupportingAssetID() +
           "|" + p.GetPlaybookAssetID();
}
std::string Fields(const PlaybookMediaSceneParameters& p) {
    return std::to_string(p.GetMediaID()) + "|" + p.GetSportAssetID() + "|" +
           p.GetSportConfigurationAssetID();
}
std::string Fields(const TechniqueComponentSceneParameters& p) {
    return p.GetSportConfigurationAssetID() + "|" + p.GetSportConfigurationAssetURI() + "|" +
           p.GetSupportingAssetID() + "|" + p.GetSupportingAssetURI() + "|" + p.GetTechniqueAssetID() + "|" +
           p.GetTechniqueAssetURI();
}
std::string Fields(const TechniqueMediaSceneParameters& p) {
    return std::to_string(p.GetMediaID()) + "|" + p.GetSportConfigurationAssetID() + "|" +
           p.GetSportConfigurationAssetURI();
}

// Each field gets a different short value, so two fields swapped in a copy change the string.
void Fill(PlaybookComponentSceneParameters& p) {
    p.SetReturnURL("https://web/return");
    p.SetSportAssetID("s");
    p.SetSportConfigurationAssetID("c");
    p.SetSupportingAssetID("a");
    p.SetPlaybookAssetID("p");
}
void Fill(PlaybookMediaSceneParameters& p) {
    p.SetReturnURL("https://web/return");
    p.SetMediaID(42);
    p.SetSportAssetID("s");
    p.SetSportConfigurationAssetID("c");
}
void Fill(TechniqueComponentSceneParameters& p) {
    p.SetReturnURL("https://web/return");
    p.SetSportConfigurationAssetID("c");
    p.SetSportConfigurationAssetURI("cu");
    p.SetSupportingAssetID("a");
    p.SetSupportingAssetURI("au");
    p.SetTechniqueAssetID("t");
    p.SetTechniqueAssetURI("tu");
}
void Fill(TechniqueMediaSceneParameters& p) {
    p.SetReturnURL("https://web/return");
    p.SetMediaID(42);
    p.SetSportConfigurationAssetID("c");
    p.SetSportConfigurationAssetURI("cu");
}

// What each record should look like after each operation on a filled record. (Records are filled
// in place: a C++ copy of a technique record drops its address fields, as copies of it do.)
struct Expected {
    std::string defaults;
    std::string afterReset;  // of a filled record
    std::string copied;      // copy constructor and CopyFrom of a filled record
};

template <class T>
class SceneParameterRecordTest : public ::testing::Test {
protected:
    // Has no general definition: a type added to Records needs its own specialization, or the test
    // does not link.
    static Expected Want();
};
template <>
Expected SceneParameterRecordTest<PlaybookComponentSceneParameters>::Want() {
    return {"|||", "|||", "s|c|a|p"};
}
template <>
Expected SceneParameterRecordTest<PlaybookMediaSceneParameters>::Want() {
    return {"0||", "0||", "42|s|c"};
}
template <>
Expected SceneParameterRecordTest<TechniqueComponentSceneParameters>::Want() {
    // Read in the order of Fields: c, empty URI, a, empty URI, t, empty URI.
    return {"|||||", "|||||", "c||a||t|"};  // the address fields are never copied
}
template <>
Expected SceneParameterRecordTest<TechniqueMediaSceneParameters>::Want() {
    return {"0||", "0||cu", "42|c|"};  // Reset leaves the address field as it is
}

using Records = ::testing::Types<PlaybookComponentSceneParameters, PlaybookMediaSceneParameters,
                                 TechniqueComponentSceneParameters, TechniqueMediaSceneParameters>;
TYPED_TEST_SUITE(SceneParameterRecordTest, Records);

TYPED_TEST(SceneParameterRecordTest,
           ResetAndCopyTouchOnlyTheRecordsOwnFieldsAndCopyConstructionTakesTheReturnURL) {
    // The fixture depends on the type parameter here, so its static member has to be reached
    // through TestFixture.
    const Expected want = TestFixture::Want();
    TypeParam filled;
    Fill(filled);

    const TypeParam defaults;
    EXPECT_EQ(Fields(defaults), want.defaults);
    EXPECT_EQ(defaults.GetReturnURL(), "");

    TypeParam reset;
    Fill(reset);
    reset.Reset();
    EXPECT_EQ(Fields(reset), want.afterReset);
    EXPECT_EQ(reset.GetReturnURL(), "https://web/return");

    const TypeParam constructed(&filled);
    EXPECT_EQ(Fields(constructed), want.copied);
    EXPECT_EQ(constructed.GetReturnURL(), "https://web/return");
    const TypeParam copied = filled;  // the C++ copy follows the same rule
    EXPECT_EQ(Fields(copied), want.copied);

    // The cast gives the null the record's own pointer type, so this is the same kind of
    // construction as from &filled. A null source gives the default values.
    const TypeParam fromNothing(static_cast<const TypeParam*>(nullptr));
    EXPECT_EQ(Fields(fromNothing), Fields(defaults));
    EXPECT_EQ(fromNothing.GetReturnURL(), "");

    // CopyFrom works on an existing record, which keeps its own return URL although the source has
    // a different one.
    TypeParam target;
    target.SetReturnURL("kept");
    target.CopyFrom(&filled);
    EXPECT_EQ(Fields(target), want.copied);
    EXPECT_EQ(target.GetReturnURL(), "kept");
    // A null source makes CopyFrom act like Reset, not like a fresh record:
    // TechniqueMediaSceneParameters ends as "0||cu", so the result is compared with afterReset.
    TypeParam cleared;
    Fill(cleared);
    cleared.CopyFrom(nullptr);
    EXPECT_EQ(Fields(cleared), want.afterReset);
    EXPECT_EQ(cleared.GetReturnURL(), "https://web/return");
}

TEST(SceneParameterRecords, AScenesTellTheirRecordFromTheOthersByItsType) {
    std::shared_ptr<SceneParameters> handed = std::make_shared<PlaybookMediaSceneParameters>();
    EXPECT_NE(dynamic_cast<PlaybookMediaSceneParameters*>(handed.get()), nullptr);
    EXPECT_EQ(dynamic_cast<TechniqueMediaSceneParameters*>(handed.get()), nullptr);
    EXPECT_EQ(dynamic_cast<PlaybookComponentSceneParameters*>(handed.get()), nullptr);
}

}  // namespace
}  // namespace kelv
