/*
 * Checks the package records themselves, without any JSON: the debug text that ToString builds,
 * how records are reset and copied, how a team looks up its practice plans, and how an
 * AuthenticationPackage is put together from a UserMePackage and a token. Two helpers fill records
 * with predictable values for the expected texts. Many debug texts are compared whole, so a
 * renamed, moved or added field can break a test here; the password and the token must show up as
 * empty brackets.
 */
#include <gtest/gtest.h>

#include <string>

#include "server/CommunicationPackages.h"

namespace kelv {
namespace {

using CP = CommunicationPackages;

// Most values contain the identifier with a different prefix or ending, so two fields that were
// mixed up, or two records that were exchanged, give a different text.
CP::AssetPackage Asset(const std::string& id) {
    CP::AssetPackage asset;
    asset.mID = id;
    asset.mDescription = "d" + id;
    asset.mFileName = id + ".png";
    asset.mFormat = "image";
    asset.mName = "n" + id;
    asset.mServerLocation = "https://h/files/" + id + "?v=1";
    asset.mVersion = "20240101000000";
    return asset;
}

CP::PracticePlanAssetPackage PlanAsset(const std::string& id) {
    CP::PracticePlanAssetPackage asset;
    asset.mAssetID = id;
    asset.mAssetDescription = "d";
    asset.mAssetFileName = "f";
    asset.mAssetFormat = "playbook";
    asset.mAssetName = "n";
    asset.mAssetServerLocation = "l";
    asset.mAssetVersion = "v";
    return asset;
}

TEST(CommunicationPackagesDebugText, EachRecordWritesItsFieldsInItsDebugOrder) {
    CP::ActionRequest action;
    action.mActionCode = ActionCodeEnum::OpenedFile;
    action.mActionTarget = "3101";
    action.mPackedActionDateTime = "20240312T173000Z";

    CP::AssetSearchPackage noResults;
    noResults.mSearchString = "ball";
    CP::AssetSearchResponse search;
    search.mSearchString = "ball";
    search.mResponse.mSearchResults = {Asset("1"), Asset("2")};

    CP::UserProfilePackage profile;
    profile.mFirstName = "Casey";
    profile.mTeamIDs = {"2001", "2002"};
    profile.mUserID = "1001";

    CP::PracticePlanAssetPackage planAsset = PlanAsset("3101");
    planAsset.mSupportingAssets = {PlanAsset("3102")};

    CP::ActionResponse accepted;
    accepted.mSuccessful = true;

    struct Case {
        std::string mText;
        std::string mExpected;
    };
    // A text starts with the record's name, then has |Field:[value] for each field. A list numbers
    // its elements from 0, as TeamIDs(0) and TeamIDs(1), and an empty one is written as none in
    // angle brackets. A nested record puts its own full text between the brackets, which is why
    // Asset("1").ToString() can be pasted into the expected search response.
    const Case cases[] = {
        {action.ToString(),
         "ActionRequest|ActionCode:[OpenedFile]|ActionTarget:[3101]|PackedActionDateTime:[20240312T173000Z]"},
        {accepted.ToString(), "ActionResponse|Successful:[True]"},
        {CP::LogoutResponse().ToString(), "LogoutResponse|Successful:[False]"},
        {Asset("7").ToString(),
         "AssetPackage|ID:[7]|Description:[d7]|FileName:[7.png]|Format:[image]|Name:[n7]"
         "|ServerLocation:[https://h/files/7?v=1]|Version:[20240101000000]"},
        {noResults.ToString(), "AssetSearchPackage|SearchString:[ball]|SearchResults:<none>"},
        {search.ToString(),
         "AssetSearchResponse|SearchString:[ball]|Response:[AssetSearchPackage|SearchString:[]"
         "|SearchResults(0):[" +
             Asset("1").ToString() + "]|SearchResults(1):[" + Asset("2").ToString() + "]]"},
        {profile.ToString(),
         "UserProfilePackage|FirstName:[Casey]|LastName:[]|TeamIDs(0):[2001]|TeamIDs(1):[2002]"
         "|UserID:[1001]|Username:[]"},
        {CP::UserProfilePackage().ToString(),
         "UserProfilePackage|FirstName:[]|LastName:[]|TeamIDs:<none>|UserID:[]|Username:[]"},
        {planAsset.ToString(),
         "PracticePlanAssetPackage|AssetID:[3101]|AssetDescription:[d]|AssetFileName:[f]|AssetFormat:["
         "playbook]"
         "|AssetName:[n]|AssetServerLocation:[l]|AssetVersion:[v]|SupportingAssets(0):["
         "PracticePlanAssetPackage"
         "|AssetID:[3102]|AssetDescription:[d]|AssetFileName:[f]|AssetFormat:[playbook]|AssetName:[n]"
         "|AssetServerLocation:[l]|AssetVersion:[v]|SupportingAssets:<none>]"},
        {CP::UserMeResponse().ToString(),
         "UserMeResponse|Response:[UserMePackage|ConfigurationID:[]|LanguageCode:[]|UserID:[]]"},
        {CP::UserProfileResponse().ToString().substr(0, 40), "UserProfileResponse|RequestUserID:[]|Res"},
    };
    // The last row compares just the first 40 characters: the name takes 19, the empty
    // RequestUserID with its separators brings it to 37, and Res is the start of the next field.
    for (const Case& c : cases) EXPECT_EQ(c.mText, c.mExpected);
}

TEST(CommunicationPackagesDebugText, OrdersThatDifferFromTheFieldOrder) {
    // Each text field gets its own value, so the expected text shows the order: ID and Title come
    // before Description, and the list of assets stands last.
    CP::PracticePlanProfilePackage plan;
    plan.mID = "4001";
    plan.mTitle = "T";
    plan.mDescription = "D";
    plan.mPracticeDate = "PD";
    plan.mPracticeLocation = "PL";
    plan.mVersion = "V";
    EXPECT_EQ(plan.ToString(),
              "PracticePlanProfilePackage|ID:[4001]|Title:[T]|Description:[D]|PracticeDate:[PD]|"
              "PracticeLocation:[PL]"
              "|Version:[V]|PracticePlanAssets:<none>");

    CP::TeamProfilePackage team;
    team.mLogoImageAssetID = "L";
    team.mLogoImageAssetFileName = "LF";
    team.mPracticePlanProfiles.resize(1);
    team.mPracticePlanProfiles[0].mPracticePlanID = "4001";
    const std::string text = team.ToString();
    EXPECT_TRUE(text.starts_with(
        "TeamProfilePackage|Name:[]|Annoucement:[]|LogoImageAssetID:[L]|LogoImageAssetFileName:[LF]"))
        << text;
    // The team's text is checked at its start, middle and end rather than as a whole. This middle
    // piece fixes that the plans stand between the logo version and the sport's identifier and
    // that the single plan is numbered 0.
    EXPECT_NE(
        text.find(
            "|LogoImageAssetVersion:[]|PracticePlans(0):[TeamPracticePlanProfilePackage|PracticePlanID:[4001]"
            "|PracticePlanVersion:[]]|SportAssetID:[]"),
        std::string::npos)
        << text;
    EXPECT_TRUE(text.ends_with("|SportConfigurationAssetVersion:[]|TeamID:[]")) << text;

    CP::ConfigurationPackage configuration;
    configuration.mForceUpgradeMessage = "M";
    EXPECT_TRUE(configuration.ToString().starts_with(
        "ConfigurationPackage|Name:[]|Version:[]|ClubName:[]|ClubImageAssetID:[]"));
    EXPECT_TRUE(configuration.ToString().ends_with("|ForceUpgradeVersionMinor:[]|ForceUpgradeMessage:[M]"));
}

TEST(CommunicationPackagesDebugText, ThePasswordAndTheTokenNeverAppear) {
    const std::string password = "pa55-Secret-word";
    const std::string token = "tok-9f8e7d6c5b4a";
    CP::AuthenticationResponse response;
    response.mRequestUsername = "coach@example.com";
    response.mRequestPassword = password;
    response.mResponse.mAuthenticationToken = token;
    response.mResponse.mUserID = "1001";
    const std::string text = response.ToString();
    // The names of both fields stay in the text with empty brackets, so the text alone does not
    // tell whether a password or token was set. The searches below repeat the check for the bare
    // values, also on the nested record by itself.
    EXPECT_EQ(text,
              "AuthenticationResponse|RequestUsername:[coach@example.com]|RequestPassword:[]"
              "|Response:[AuthenticationPackage|AuthenticationToken:[]|ConfigurationID:[]|LanguageCode:[]"
              "|UserID:[1001]]");
    EXPECT_EQ(text.find(password), std::string::npos);
    EXPECT_EQ(text.find(token), std::string::npos);
    EXPECT_EQ(response.mResponse.ToString().find(token), std::string::npos);
}

TEST(CommunicationPackages, ResetAndCopyFromNothingLeaveEmptyTextsAndEmptyLists) {
    CP::TeamProfilePackage team;
    team.mName = "U12";
    team.mPracticePlanProfiles.resize(2);
    // A null source does not leave the record alone: it empties it, lists included.
    team.CopyFrom(nullptr);
    EXPECT_EQ(team, CP::TeamProfilePackage());
    EXPECT_EQ(team.GetNumPracticePlans(), 0);

    CP::PracticePlanProfilePackage plan;
    plan.mTitle = "T";
    plan.mPracticePlanAssets = {PlanAsset("1")};
    plan.Reset();
    EXPECT_TRUE(plan.mTitle.empty());
    EXPECT_TRUE(plan.mPracticePlanAssets.empty());

    // The cast gives the null a type and so selects the constructor that takes a pointer; a null
    // there yields an empty list.
    const CP::UserProfilePackage fromNothing(static_cast<const CP::UserProfilePackage*>(nullptr));
    EXPECT_TRUE(fromNothing.mTeamIDs.empty());
}

TEST(CommunicationPackages, ACopySharesNothingWithItsSource) {
    CP::PracticePlanProfilePackage source;
    source.mID = "4001";
    source.mPracticePlanAssets = {PlanAsset("3101")};
    source.mPracticePlanAssets[0].mSupportingAssets = {PlanAsset("3102")};

    // The source has two levels of assets so that the changes below can reach the inner one. Both
    // ways of copying it are held against the same record.
    CP::PracticePlanProfilePackage copy(&source);
    CP::PracticePlanProfilePackage copied;
    copied.CopyFrom(source);
    EXPECT_EQ(copy, source);
    EXPECT_EQ(copied, source);

    // Changes the innermost text and the length of the outer list of the copy. If either list were
    // shared, the source would show it.
    copy.mPracticePlanAssets[0].mSupportingAssets[0].mAssetName = "changed";
    copy.mPracticePlanAssets.push_back(PlanAsset("3999"));
    EXPECT_EQ(source.mPracticePlanAssets.size(), 1u);
    EXPECT_EQ(source.mPracticePlanAssets[0].mSupportingAssets[0].mAssetName, "n");

    CP::UserProfilePackage profile;
    profile.mTeamIDs = {"a"};
    CP::UserProfilePackage profileCopy;
    profileCopy.CopyFrom(&profile);
    profileCopy.mTeamIDs[0] = "b";
    EXPECT_EQ(profile.mTeamIDs[0], "a");

    // If CopyFrom emptied its target before reading, copying from itself would lose everything.
    // The comparison with source works because the changes above went to copy, not to copied.
    copied.CopyFrom(&copied);  // copying from itself keeps it whole
    EXPECT_EQ(copied, source);
}

TEST(CommunicationPackages, ATeamFindsItsPracticePlansByPositionAndIdentifier) {
    CP::TeamProfilePackage team;
    EXPECT_EQ(team.GetPracticePlan(0), nullptr);
    EXPECT_EQ(team.GetPracticePlan("4001"), nullptr);

    // Two plans carry the identifier 4002, at positions 1 and 2, and only the later one has a
    // version. The version found then tells which of them a search returned.
    team.mPracticePlanProfiles.resize(3);
    team.mPracticePlanProfiles[0].mPracticePlanID = "4001";
    team.mPracticePlanProfiles[1].mPracticePlanID = "4002";
    team.mPracticePlanProfiles[2].mPracticePlanID = "4002";
    team.mPracticePlanProfiles[2].mPracticePlanVersion = "second";

    EXPECT_EQ(team.GetNumPracticePlans(), 3);
    // Valid positions are 0 to 2. One below and one above give null rather than an out-of-range
    // access, so callers have to check the pointer.
    EXPECT_EQ(team.GetPracticePlan(-1), nullptr);
    EXPECT_EQ(team.GetPracticePlan(3), nullptr);
    ASSERT_NE(team.GetPracticePlan(2), nullptr);
    EXPECT_EQ(team.GetPracticePlan(2)->mPracticePlanVersion, "second");
    ASSERT_NE(team.GetPracticePlan("4002"), nullptr);
    EXPECT_TRUE(team.GetPracticePlan("4002")->mPracticePlanVersion.empty()) << "the first match";
    EXPECT_EQ(team.GetPracticePlan(" "), nullptr);
    EXPECT_EQ(team.GetPracticePlan("400"), nullptr) << "exact comparison";
}

TEST(CommunicationPackagesDTO, UserMeToAuthenticationTakesTheTokenAndTheUsersIdentifiers) {
    CP::UserMePackage me;
    me.mConfigurationID = "501";
    me.mLanguageCode = "en";
    me.mUserID = "1001";
    const CP::AuthenticationPackage full = CommunicationPackagesDTO::UserMeToAuthentication(&me, "tok");
    EXPECT_EQ(full.mAuthenticationToken, "tok");
    EXPECT_EQ(full.mConfigurationID, "501");
    EXPECT_EQ(full.mLanguageCode, "en");
    EXPECT_EQ(full.mUserID, "1001");

    // A token of nothing but blanks counts as none and is stored as an empty text.
    const CP::AuthenticationPackage blank = CommunicationPackagesDTO::UserMeToAuthentication(&me, "  \t");
    EXPECT_TRUE(blank.mAuthenticationToken.empty());
    // Without a user record the token is still taken over; the user's identifier stays empty.
    const CP::AuthenticationPackage none = CommunicationPackagesDTO::UserMeToAuthentication(nullptr, "tok");
    EXPECT_EQ(none.mAuthenticationToken, "tok");
    EXPECT_TRUE(none.mUserID.empty());
}

}  // namespace
}  // namespace kelv
