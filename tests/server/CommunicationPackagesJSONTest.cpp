/*
 * Checks the texts exchanged with the server in both directions: records written as JSON and read
 * back, and raw reply bodies read into records. A body first has to pass ReplyDictionary::Parse,
 * which yields a value only for a well-formed JSON object; the Read functions then copy the usable
 * texts into a record the caller supplies. Values that record held beforehand therefore matter,
 * and several tests fill a field first to see whether it survives. The last two tests work on
 * ReplyDictionary itself.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "server/CommunicationPackagesJSON.h"

namespace kelv {
namespace {

using CP = CommunicationPackages;
using JSON = CommunicationPackagesJSON;

// A body that does not parse is recorded as a failure together with its text, and an empty
// dictionary is returned in its place, so an empty optional is not dereferenced. EXPECT is needed
// here: the ASSERT macros return without a value and do not compile in a function that returns
// one.
ReplyDictionary Parsed(const std::string& body) {
    std::optional<ReplyDictionary> reply = ReplyDictionary::Parse(body);
    EXPECT_TRUE(reply.has_value()) << body;
    return reply ? *reply : *ReplyDictionary::Parse("{}");
}

// Whole strings are compared, so key order and the absence of spaces count too. The default
// nlohmann object sorts its keys, which would put password before username and actionDateTime
// before actionTarget; the expected texts hold the other order.
TEST(CommunicationPackagesJSON, RequestBodiesAreObjectsOfTextsInTheServersOrder) {
    EXPECT_EQ(JSON::LoginRequestBody("coach@example.com", "p\"w\\"),
              R"({"username":"coach@example.com","password":"p\"w\\"})");
    EXPECT_EQ(JSON::LoginRequestBody("", ""), R"({"username":"","password":""})");
    EXPECT_EQ(JSON::AssetLocationRequestBody("3105"), R"({"ID":"3105"})");

    CP::ActionRequest action;
    action.mActionCode = ActionCodeEnum::ClosedFile;
    action.mActionTarget = "3101";
    action.mPackedActionDateTime = "20240312T173000Z";
    EXPECT_EQ(JSON::ActionRequestBody(action),
              R"({"actionCode":"ClosedFile","actionTarget":"3101","actionDateTime":"20240312T173000Z"})");

    // Texts are sent as UTF-8; bytes that are not UTF-8 never make the encoder fail.
    EXPECT_EQ(JSON::LoginRequestBody("Jos\xC3\xA9", "x"),
              "{\"username\":\"Jos\xC3\xA9\",\"password\":\"x\"}");
    EXPECT_FALSE(JSON::LoginRequestBody("bad\xFF", "x").empty());
}

// Each block fills a record, writes it, parses the text and reads it into a second record. Since a
// missing or blank text leaves a field as it was, a field left empty here compares equal even if
// the writer or the reader ignores it; a new field is covered only once it gets a value.
TEST(CommunicationPackagesJSON, EveryPackageReadsBackWhatWasWritten) {
    CP::AuthenticationPackage authentication;
    authentication.mAuthenticationToken = "tok";
    authentication.mConfigurationID = "501";
    authentication.mLanguageCode = "en";
    authentication.mUserID = "1001";
    CP::AuthenticationPackage authenticationRead;
    JSON::ReadAuthentication(Parsed(JSON::WriteAuthentication(authentication)), authenticationRead);
    EXPECT_EQ(authenticationRead, authentication);

    CP::UserMePackage me;
    me.mConfigurationID = "501";
    me.mUserID = "1001";
    CP::UserMePackage meRead;
    JSON::ReadUserMe(Parsed(JSON::WriteUserMe(me)), meRead);
    EXPECT_EQ(meRead, me);

    CP::ConfigurationPackage configuration;
    configuration.mName = "n";
    configuration.mClubImageAssetServerLocation = "https://h/files/3001/badge.png?v=1";
    configuration.mCurrentVersionMajor = "2";
    configuration.mForceUpgradeMessage = "Please update.";
    CP::ConfigurationPackage configurationRead;
    JSON::ReadConfiguration(Parsed(JSON::WriteConfiguration(configuration)), configurationRead);
    EXPECT_EQ(configurationRead, configuration);

    CP::UserProfilePackage profile;
    profile.mUserID = "1001";
    profile.mFirstName = "Casey";
    profile.mUsername = "coach@example.com";
    profile.mTeamIDs = {"2001", "2002"};
    CP::UserProfilePackage profileRead;
    profileRead.mUserID = "1001";  // the client takes it from the request
    JSON::ReadUserProfile(Parsed(JSON::WriteUserProfile(profile)), profileRead);
    EXPECT_EQ(profileRead, profile);

    CP::TeamProfilePackage team;
    team.mTeamID = "2001";
    team.mName = "U12";
    team.mAnnoucement = "Moved.";
    team.mSportConfigurationAssetServerLocation = "https://h/files/3011/config.3pc?v=1";
    team.mPracticePlanProfiles.resize(2);
    team.mPracticePlanProfiles[0].mPracticePlanID = "4001";
    team.mPracticePlanProfiles[0].mPracticePlanVersion = "20240310120000";
    team.mPracticePlanProfiles[1].mPracticePlanID = "4002";
    CP::TeamProfilePackage teamRead;
    teamRead.mTeamID = "2001";
    JSON::ReadTeamProfile(Parsed(JSON::WriteTeamProfile(team)), teamRead);
    EXPECT_EQ(teamRead, team);

    CP::PracticePlanProfilePackage plan;
    plan.mID = "4001";
    plan.mTitle = "Tuesday";
    plan.mVersion = "20240310120000";
    plan.mPracticePlanAssets.resize(2);
    plan.mPracticePlanAssets[0].mAssetID = "3101";
    plan.mPracticePlanAssets[0].mAssetFormat = "playbook";
    plan.mPracticePlanAssets[0].mSupportingAssets.resize(1);
    plan.mPracticePlanAssets[0].mSupportingAssets[0].mAssetID = "3102";
    plan.mPracticePlanAssets[0].mSupportingAssets[0].mAssetFormat = "audio";
    plan.mPracticePlanAssets[1].mAssetID = "3110";
    plan.mPracticePlanAssets[1].mAssetDescription = "Gather the players.";
    CP::PracticePlanProfilePackage planRead;
    planRead.mID = "4001";
    JSON::ReadPracticePlanProfile(Parsed(JSON::WritePracticePlanProfile(plan)), planRead);
    EXPECT_EQ(planRead, plan);

    CP::AssetSearchPackage search;
    search.mSearchResults.resize(2);
    search.mSearchResults[0].mID = "3201";
    search.mSearchResults[0].mName = "SoccerBall";
    search.mSearchResults[0].mDescription = "A model.";
    search.mSearchResults[1].mID = "3202";
    CP::AssetSearchPackage searchRead;
    JSON::ReadAssetSearch(Parsed(JSON::WriteAssetSearch(search)), searchRead);
    EXPECT_EQ(searchRead, search);

    CP::AssetPackage asset;
    asset.mID = "3105";
    asset.mFileName = "grid.png";
    asset.mFormat = "image";
    asset.mServerLocation = "https://h/files/3105/grid.png?v=1";
    asset.mDescription = "not read from a location reply";
    CP::AssetPackage assetRead;
    JSON::ReadAsset(Parsed(JSON::WriteAsset(asset)), assetRead);
    EXPECT_TRUE(assetRead.mDescription.empty());
    // ReadAsset left the description empty, as just checked. Copying it over removes that one
    // known difference, so the comparison of whole records can cover the remaining fields.
    assetRead.mDescription = asset.mDescription;
    EXPECT_EQ(assetRead, asset);
}

TEST(CommunicationPackagesJSON, OnlyNonBlankTextsCountAndEverythingElseLeavesTheFieldAsItWas) {
    // First come values of the wrong kind: numbers, a boolean, null, a list and an object. Then
    // follow an empty and a blank text, a key that differs only in case, and no key. In each case
    // the record has to keep the value set before the read.
    const char* const replies[] = {
        R"({"version": 3})",     R"({"version": 3.5})",
        R"({"version": true})",  R"({"version": null})",
        R"({"version": ["x"]})", R"({"version": {"v": "x"}})",
        R"({"version": ""})",    R"({"version": " \t\n"})",
        R"({"Version": "x"})",   R"({})",
    };
    for (const char* body : replies) {
        CP::ConfigurationPackage configuration;
        configuration.mVersion = "kept";
        JSON::ReadConfiguration(Parsed(body), configuration);
        EXPECT_EQ(configuration.mVersion, "kept") << body;
    }
    CP::ConfigurationPackage configuration;
    JSON::ReadConfiguration(Parsed(R"({"version": " 2 "})"), configuration);
    EXPECT_EQ(configuration.mVersion, " 2 ") << "a text is taken as it stands";

    CP::AssetPackage asset;
    asset.mID = "requested";
    // The number 7 is no text, so the identifier of the request stays; the text in the next reply
    // replaces it. The description is ignored here although ReadAssetSearch does take one for its
    // results.
    JSON::ReadAsset(Parsed(R"({"ID": 7, "name": "n"})"), asset);
    EXPECT_EQ(asset.mID, "requested");
    JSON::ReadAsset(Parsed(R"({"ID": "replaced", "description": "ignored"})"), asset);
    EXPECT_EQ(asset.mID, "replaced");
    EXPECT_TRUE(asset.mDescription.empty());
}

TEST(CommunicationPackagesJSON, ListEntriesAreReadOnTheirOwnAndEntriesWithoutTheirIdentifierAreSkipped) {
    CP::AssetSearchPackage search;
    // Of the eight entries three remain: 1, 2 and 3. An entry without a usable ID is dropped
    // whole, while a bad value elsewhere costs just that field, as with the name 9 in the last
    // one.
    JSON::ReadAssetSearch(Parsed(R"({"searchResults": [
        {"ID": "1", "name": "first", "type": "model"},
        {"ID": "2", "type": "model"},
        {"name": "no identifier"},
        {"ID": " ", "name": "blank identifier"},
        "not an object", 5, null,
        {"ID": "3", "name": 9}
    ]})"),
                          search);
    ASSERT_EQ(search.mSearchResults.size(), 3u);
    EXPECT_EQ(search.mSearchResults[0].mName, "first");
    EXPECT_EQ(search.mSearchResults[1].mID, "2");
    EXPECT_TRUE(search.mSearchResults[1].mName.empty()) << "no value inherited from the entry before";
    EXPECT_EQ(search.mSearchResults[1].mFormat, "model");
    EXPECT_TRUE(search.mSearchResults[2].mName.empty());

    CP::PracticePlanProfilePackage plan;
    // The first entry has no assetID and is dropped along with its supporting asset. The second
    // keeps two of its three supporting assets, 3102 and 3103, and what 3103 lists below itself is
    // not read. The third has no list and must not take over the one read before it.
    JSON::ReadPracticePlanProfile(Parsed(R"({"title": "T", "practicePlanAssets": [
        {"assetName": "no id", "supportingAssets": [{"assetID": "orphan"}]},
        {"assetID": "3101", "supportingAssets": [{"assetID": "3102", "assetType": "audio"}, {"assetType": "audio"},
                                                 {"assetID": "3103", "supportingAssets": [{"assetID": "deeper"}]}]},
        {"assetID": "3110"}
    ]})"),
                                  plan);
    EXPECT_EQ(plan.mTitle, "T");
    ASSERT_EQ(plan.mPracticePlanAssets.size(), 2u);
    EXPECT_EQ(plan.mPracticePlanAssets[0].mAssetID, "3101");
    ASSERT_EQ(plan.mPracticePlanAssets[0].mSupportingAssets.size(), 2u);
    EXPECT_EQ(plan.mPracticePlanAssets[0].mSupportingAssets[0].mAssetFormat, "audio");
    EXPECT_TRUE(plan.mPracticePlanAssets[0].mSupportingAssets[1].mSupportingAssets.empty())
        << "one level deep";
    EXPECT_TRUE(plan.mPracticePlanAssets[1].mSupportingAssets.empty());

    CP::UserProfilePackage profile;
    JSON::ReadUserProfile(
        Parsed(R"({"teams": [{"teamID": "2001"}, {"teamID": ""}, {"team": "x"}, {"teamID": "2002"}]})"),
        profile);
    EXPECT_EQ(profile.mTeamIDs, (std::vector<std::string>{"2001", "2002"}));

    CP::TeamProfilePackage team;
    JSON::ReadTeamProfile(Parsed(R"({"practicePlans": [{"practicePlanID": "4001", "practicePlanVersion": 2},
                                                         {"practicePlanVersion": "v"}]})"),
                          team);
    ASSERT_EQ(team.GetNumPracticePlans(), 1);
    EXPECT_TRUE(team.GetPracticePlan(0)->mPracticePlanVersion.empty());

    CP::TeamProfilePackage keeps;
    keeps.mPracticePlanProfiles.resize(1);
    JSON::ReadTeamProfile(Parsed(R"({"practicePlans": "not a list"})"), keeps);
    EXPECT_EQ(keeps.GetNumPracticePlans(), 1) << "a list key without objects leaves the list as it was";
}

TEST(ReplyDictionary, BadBodiesAreRefusedWithoutACrash) {
    struct Case {
        const char* mWhat;
        std::string mBody;
    };
    // Array, number, text and null are valid JSON but not objects. The body with the NUL is built
    // with its length, 14, because a plain literal would end at the NUL and only test a cut-off
    // text. The nested case is 101 levels deep, object included, and the last body is eight bytes
    // longer than kMaxTextBytes through its key and punctuation.
    const Case cases[] = {
        {"empty", ""},
        {"blank", "  \n"},
        {"not JSON", "<html>502 Bad Gateway</html>"},
        {"an array", R"([{"token": "t"}])"},
        {"a number", "42"},
        {"a text", R"("token")"},
        {"null", "null"},
        {"truncated", R"({"token": "t", "userID": "10)"},
        {"trailing garbage", R"({"token": "t"} x)"},
        {"invalid UTF-8", "{\"token\": \"\xFF\xFE\"}"},
        {"a NUL inside", std::string("{\"token\":\0\"t\"}", 14)},
        {"too deep", std::string(200000, '[') + std::string(200000, ']')},
        {"too deep inside an object", "{\"a\":" + std::string(100, '[') + std::string(100, ']') + "}"},
        {"over the size limit", "{\"a\":\"" + std::string(ReplyDictionary::kMaxTextBytes, 'x') + "\"}"},
    };
    for (const Case& c : cases) EXPECT_FALSE(ReplyDictionary::Parse(c.mBody).has_value()) << c.mWhat;

    // Brackets inside texts do not count as nesting.
    const std::string brackets = "{\"name\":\"" + std::string(500, '[') + "\"}";
    // The 500 brackets are well beyond the 100 refused above, so a depth check that counted
    // characters without regard to quotes would turn this body away.
    std::optional<ReplyDictionary> reply = ReplyDictionary::Parse(brackets);
    ASSERT_TRUE(reply.has_value());
    std::string name;
    EXPECT_TRUE(reply->GetString("name", name));
    EXPECT_EQ(name.size(), 500u);

    // A large but allowed body with numbers where texts belong reads as all missing.
    std::string numbers = "{";
    for (int i = 0; i < 20000; ++i) numbers += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    numbers += "\"token\":1e999999}";
    // The exponent is far outside the range of a double, so the parser may refuse the whole body.
    // Both outcomes are accepted; if it is parsed, the number must not end up as a token text.
    if (std::optional<ReplyDictionary> big = ReplyDictionary::Parse(numbers)) {
        CP::AuthenticationPackage authentication;
        JSON::ReadAuthentication(*big, authentication);
        EXPECT_TRUE(authentication.mAuthenticationToken.empty());
    }
}

TEST(ReplyDictionary, ListsSkipEntriesThatAreNotObjectsAndOutliveTheirDictionary) {
    // Declared outside the block so that the entries are still there when the dictionary they came
    // from is destroyed at its end. Reading them afterwards shows that they do not depend on it.
    std::vector<ReplyDictionary> entries;
    {
        std::optional<ReplyDictionary> reply =
            ReplyDictionary::Parse(R"({"list": [1, {"a": "x"}, [], {"a": "y"}], "none": []})");
        ASSERT_TRUE(reply.has_value());
        EXPECT_FALSE(reply->GetObjectList("none", entries));
        EXPECT_FALSE(reply->GetObjectList("missing", entries));
        EXPECT_FALSE(reply->GetObjectList("", entries));
        // The list has four elements, of which the number and the empty array are skipped.
        // Positions therefore shift: the object with y, fourth in the text, is entries[1].
        ASSERT_TRUE(reply->GetObjectList("list", entries));
    }
    ASSERT_EQ(entries.size(), 2u);
    std::string value;
    EXPECT_TRUE(entries[1].GetString("a", value));
    EXPECT_EQ(value, "y");
}

}  // namespace
}  // namespace kelv
