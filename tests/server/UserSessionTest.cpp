/*
 * Checks how sessions are held, saved to an encrypted file, read back, copied and pruned, and how
 * the remembered password and the sign-in source names are handled. Helpers build a filled
 * session, flatten one to a text for comparison, and write or read the file as a flat list of
 * typed values, so that the file order is tested apart from the session code. The UserState tests
 * run on a real engine: a save is only flagged by the call and reaches the file at the next frame
 * or at quit, and a restart reads it again. The last tests need no engine and check the session,
 * verifier and source names directly.
 */
#include "core/ApplicationManager.h"
#include "core/ObfuscationTools.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Files.h"
#include "platform/storage/SaveFile.h"
#include "server/PasswordVerifier.h"
#include "server/UserSession.h"
#include "server/UserState.h"
#include "tests/server/ServerTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <variant>
#include <vector>

namespace kelv {
namespace {

using CP = CommunicationPackages;
using Source = UserSession::AuthenticationSourceEnum;
using kelv::servertest::kTestLocalFilePassword;

// Has to match the name UserState writes under, because the tests look for this file, delete it,
// or put their own in its place.
constexpr const char* kSessionFile = "QLMSUSession.qzv";
// The two tokens are distinct, easily found texts, so a log line or a value holding one of them
// can be told from the other.
constexpr const char* kToken = "tok-SECRET-7f3a9";
constexpr const char* kExternalToken = "ext-SECRET-51c0";

// ---------------------------------------------------------------------------------------------
// Fixtures

CP::PracticePlanAssetPackage Asset(const std::string& id, const std::string& type) {
    // The texts are built from the identifier, so two assets swapped or mixed up give different
    // text when sessions are compared.
    CP::PracticePlanAssetPackage a;
    a.mAssetID = id;
    a.mAssetDescription = "desc " + id;
    a.mAssetFileName = id + ".file";
    a.mAssetFormat = type;
    a.mAssetName = "name " + id;
    a.mAssetServerLocation = "https://files/" + id + "?v=1";
    a.mAssetVersion = "20240101000000";
    return a;
}

// The plans are given by identifier only. A team holds references to plans, not the plans
// themselves, which is why Fill adds teams and plans separately.
CP::TeamProfilePackage Team(const std::string& id, const std::vector<std::string>& plans = {}) {
    CP::TeamProfilePackage t;
    t.mTeamID = id;
    t.mName = "Team " + id;
    t.mAnnoucement = "Practice at six";
    t.mLogoImageAssetID = "logo" + id;
    t.mSportAssetID = "sport1";
    t.mSportConfigurationAssetID = "config1";
    t.mSportConfigurationAssetVersion = "20240101000000";
    for (const std::string& plan : plans) {
        CP::TeamPracticePlanProfilePackage reference;
        reference.mPracticePlanID = plan;
        // The same version that Plan gives its plan, so reference and plan agree.
        reference.mPracticePlanVersion = "20240202000000";
        t.mPracticePlanProfiles.push_back(reference);
    }
    return t;
}

// One plan yields three assets on two levels: "plan1" gives the playbook plan1-pb with plan1-au
// nested inside it, then plan1-br beside the playbook. The nested one shows whether code that
// walks the assets also goes into the supporting ones.
CP::PracticePlanProfilePackage Plan(const std::string& id) {
    CP::PracticePlanProfilePackage p;
    p.mID = id;
    p.mTitle = "Plan " + id;
    p.mVersion = "20240202000000";
    CP::PracticePlanAssetPackage playbook = Asset(id + "-pb", "playbook");
    playbook.mSupportingAssets = {Asset(id + "-au", "audio")};
    p.mPracticePlanAssets = {playbook, Asset(id + "-br", "coachbreak")};
    return p;
}

// Gives every part of a session a value that differs from the empty default, so a lost field shows
// up in Describe. Filling a session twice does not double its lists, since adding with false
// leaves an entry of the same identifier alone.
void Fill(UserSession& s) {
    s.SetCurrentPracticePlanID("plan1");
    s.SetCurrentTeamID("team1");
    s.SetPasswordMD5Hash(ObfuscationTools::MD5Sum("hunter2"));
    s.SetLastAuthenticationSource(Source::TeamSnap);
    s.SetRememberExternalAuthenticationToken(kExternalToken);
    s.SetRememberMeAuthenticationToken(kToken);
    s.SetRememberMeUsername("coach@example.com");
    s.SetUsernameMD5Hash(ObfuscationTools::MD5Sum("coach@example.com"));
    // The sign-in token in the package and the remembered token hold the same text but are
    // separate values: only the remembered one is written to the file.
    s.GetAuthenticationPackage().mAuthenticationToken = kToken;
    s.GetAuthenticationPackage().mConfigurationID = "cfg9";
    s.GetAuthenticationPackage().mLanguageCode = "en";
    s.GetAuthenticationPackage().mUserID = "1001";
    s.GetConfigurationPackage().mClubName = "River FC";
    s.GetConfigurationPackage().mForceUpgradeMessage = "Please upgrade";
    s.GetUserProfile().mFirstName = "Casey";
    s.GetUserProfile().mLastName = "Lane";
    s.GetUserProfile().mTeamIDs = {"team1", "team2"};
    s.GetUserProfile().mUserID = "1001";
    s.GetUserProfile().mUsername = "coach@example.com";
    // The packages are locals passed by pointer. The session keeps its own copies, so they may go
    // out of scope when Fill returns.
    const CP::TeamProfilePackage team1 = Team("team1", {"plan1"});
    const CP::TeamProfilePackage team2 = Team("team2", {"plan2"});
    s.AddTeam(&team1, false);
    s.AddTeam(&team2, false);
    const CP::PracticePlanProfilePackage plan1 = Plan("plan1");
    const CP::PracticePlanProfilePackage plan2 = Plan("plan2");
    s.AddPracticePlan(&plan1, false);
    s.AddPracticePlan(&plan2, false);
}

// What a session holds, as one comparable text (the token stays out: the file never keeps it).
std::string Describe(const UserSession& s) {
    // The bars keep empty fields visible: without them a value that moved into the neighbouring
    // field could give the same text. An empty session is recognised by comparing with the text of
    // a new UserSession.
    std::string out =
        s.GetCurrentPracticePlanID() + "|" + s.GetCurrentTeamID() + "|" + s.GetPasswordMD5Hash() + "|" +
        AuthenticationAndLoginHelper::GetAuthenticationSourceString(s.GetLastAuthenticationSource()) + "|" +
        s.GetRememberExternalAuthenticationToken() + "|" + s.GetRememberMeAuthenticationToken() + "|" +
        s.GetRememberMeUsername() + "|" + s.GetUsernameMD5Hash() + "|" +
        s.GetAuthenticationPackage().mConfigurationID + "|" + s.GetAuthenticationPackage().mLanguageCode +
        "|" + s.GetAuthenticationPackage().mUserID + "|";
    out += s.GetConfigurationPackage().ToString() + "|" + s.GetUserProfile().ToString() + "|";
    for (const auto& t : s.GetTeamProfiles()) out += t.ToString() + ";";
    for (const auto& p : s.GetPracticePlans()) out += p.ToString() + ";";
    return out;
}

// Each test gets a new fixture with its own engine, log capture and UserState pointer. The pointer
// is not owned here and belongs to the current engine run, so it has to be fetched again after a
// new engine is made.
class UserStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        mEngine = std::make_unique<Engine>();
        mState = UserState::Instance();
        ASSERT_NE(mState, nullptr);
    }
    // A new run of the app over the same data folder.
    void Restart() {
        // The old engine is destroyed before the new one is built, so two never exist at once.
        // Assigning directly would construct the second while the first was still alive.
        mEngine.reset();
        mEngine = std::make_unique<Engine>();
        mState = UserState::Instance();
        ASSERT_NE(mState, nullptr);
    }
    // One engine step, which is what turns a flagged save into a written file.
    void Frame() { mEngine->Step(0.125f); }
    std::string SessionPath() const { return mFolder.File(kSessionFile); }

    // Writes a saved-session file the way an older build did.
    void WriteFile(const std::function<void(storage::SaveFileWriter&)>& values) {
        // Uses the same password and encryption as the app's own file, so that what the tests vary
        // is the content. The writer collects the values first, and the file appears at Save.
        storage::SaveFileWriter writer(storage::SaveFileOptions::Encrypted(kTestLocalFilePassword));
        values(writer);
        ASSERT_EQ(writer.Save(SessionPath()), storage::SaveFileResult::Ok);
    }

    // Members are destroyed in reverse order, so the engine goes first and the log and data folder
    // are still there for whatever it writes while shutting down. Keep the engine declared after
    // both.
    kelv::servertest::TestDataFolder mFolder;
    kelv::servertest::CapturedLog mLog;
    std::unique_ptr<Engine> mEngine;
    UserState* mState = nullptr;
};

// A version 12 or 13 file of one team and one plan, as a list of values.
using Value = std::variant<int32_t, std::string>;
// Builds the layout by hand instead of through UserState, so a change in the writing order cannot
// hide behind the same change in the reader. Version 13 has 75 values, and any other number gives
// the version 12 layout with 73. Tests index into the list, so adding a value moves the positions
// they use.
std::vector<Value> FileValues(int version, const std::string& passwordSlot) {
    std::vector<Value> v{version, std::string("plan1"), std::string("team1"), passwordSlot};
    // The source name and the external token take positions 4 and 5, which moves everything after
    // them by two.
    if (version == 13) {
        v.push_back(std::string("Kelv"));
        v.push_back(std::string(kExternalToken));
    }
    // The empty text in the middle is position 7 in version 13, a slot that is still written
    // though nothing is kept in it.
    for (const char* text : {kToken, "", "coach@example.com"}) v.push_back(std::string(text));
    v.push_back(ObfuscationTools::MD5Sum("coach@example.com"));
    for (const char* text : {"cfg9", "en", "1001"}) v.push_back(std::string(text));
    // Numbered fillers stand for runs of text fields. A reader that skips or doubles one field
    // ends with the wrong number, so checking the last of a run, such as c14, covers the whole
    // run.
    for (int i = 0; i < 15; ++i) v.push_back("c" + std::to_string(i));
    v.push_back(std::string("Casey"));
    v.push_back(std::string("Lane"));
    // The count of the profile's team identifiers, at position 30 in version 13. Counts are stored
    // as integers, so a text in this place is a type error to the reader.
    v.push_back(int32_t{1});
    v.push_back(std::string("team1"));
    v.push_back(std::string("1001"));
    v.push_back(std::string("coach@example.com"));
    v.push_back(int32_t{1});  // teams
    // A team starts here, at position 35 in version 13, and takes 24 values: 8 texts, a count, one
    // plan reference of 2 texts, 12 texts and last its identifier.
    for (int i = 0; i < 8; ++i) v.push_back("t" + std::to_string(i));
    v.push_back(int32_t{1});
    v.push_back(std::string("plan1"));
    v.push_back(std::string("20240202000000"));
    for (int i = 0; i < 12; ++i) v.push_back("s" + std::to_string(i));
    v.push_back(std::string("team1"));
    v.push_back(int32_t{1});  // plans
    for (const char* text : {"d", "plan1", "date", "loc", "title", "20240202000000"})
        v.push_back(std::string(text));
    v.push_back(int32_t{1});
    for (int i = 0; i < 7; ++i) v.push_back("a" + std::to_string(i));
    v.push_back(int32_t{0});
    return v;
}

// Keeps the type of each value: the integer 1 and the text "1" are stored differently, and the
// reader depends on that.
void WriteValues(storage::SaveFileWriter& writer, const std::vector<Value>& values) {
    for (const Value& value : values) {
        if (const auto* i = std::get_if<int32_t>(&value)) {
            writer.WriteInt32(*i);
        } else {
            writer.WriteText(std::get<std::string>(value));
        }
    }
}

// Reads the file without knowing its layout, asking for the type of each value before taking it.
// The result can be compared directly with FileValues, where both type and content have to agree.
std::vector<Value> ReadValues(const std::string& path) {
    storage::SaveFileReader reader(storage::SaveFileOptions::Encrypted(kTestLocalFilePassword));
    EXPECT_EQ(reader.Open(path), storage::SaveFileResult::Ok);
    std::vector<Value> values;
    while (!reader.AtEnd()) {
        if (reader.NextType() == storage::SaveValueType::Int32) {
            int32_t i = 0;
            reader.ReadInt32(i);
            values.push_back(i);
        } else {
            std::string text;
            // Stops at a value that cannot be read as text. The list is then too short and the
            // caller's comparison fails, instead of the loop going on.
            if (!reader.ReadText(text)) break;
            values.push_back(text);
        }
    }
    return values;
}

// ---------------------------------------------------------------------------------------------
// The saved-session file

TEST_F(UserStateTest, AVersion13FileIsWrittenInItsOrderAndReadBackWholeInTheNextRun) {
    Fill(*mState->GetSavedSession());
    mState->SaveSavedSessionToStorage();
    Frame();
    // Taken before Restart, because the session it describes belongs to the run that is about to
    // end.
    const std::string expected = Describe(*mState->GetSavedSession());

    // The values, in order, are exactly those of a version 13 file (the token itself is not kept).
    std::vector<Value> values = ReadValues(SessionPath());
    // Guards the fixed positions below: a shorter list ends the test here rather than reading past
    // its end.
    ASSERT_GE(values.size(), 14u);
    EXPECT_EQ(values[0], Value(int32_t{13}));
    EXPECT_EQ(values[4], Value(std::string("TeamSnap")));
    EXPECT_EQ(values[7], Value(std::string()));  // the old remembered-password slot
    EXPECT_EQ(values[12], Value(std::string("1001")));
    for (const Value& v : values) EXPECT_NE(v, Value(std::string("hunter2")));

    // No load is called afterwards, so the saved session has to come back as part of starting up.
    Restart();
    EXPECT_EQ(Describe(*mState->GetSavedSession()), expected);
    // Describe leaves this token out, so its absence needs a check of its own.
    EXPECT_TRUE(mState->GetSavedSession()->GetAuthenticationToken().empty());
    EXPECT_EQ(Describe(*mState->GetCurrentSession()), Describe(UserSession()));  // stays empty until sign-in
}

TEST_F(UserStateTest, AVersion12FileReadsWithoutSourceAndExternalTokenAndIsRewrittenAsVersion13) {
    const std::vector<Value> v12 = FileValues(12, ObfuscationTools::MD5Sum("hunter2"));
    WriteFile([&](storage::SaveFileWriter& w) { WriteValues(w, v12); });
    ASSERT_TRUE(mState->LoadSavedSessionFromStorage());
    const UserSession& saved = *mState->GetSavedSession();
    EXPECT_EQ(saved.GetLastAuthenticationSource(), Source::None);
    EXPECT_EQ(saved.GetRememberExternalAuthenticationToken(), "");
    EXPECT_EQ(saved.GetRememberMeAuthenticationToken(), kToken);
    EXPECT_EQ(saved.GetUsernameMD5Hash(), ObfuscationTools::MD5Sum("coach@example.com"));
    // The last field of a run is checked in each part: c14 of the configuration, s11 of the team
    // and a6 of the asset. An offset of one anywhere before them would show.
    EXPECT_EQ(saved.GetConfigurationPackage().mForceUpgradeMessage, "c14");
    ASSERT_EQ(saved.GetNumTeams(), 1);
    EXPECT_EQ(saved.GetTeam(0)->mSportConfigurationAssetVersion, "s11");
    ASSERT_NE(saved.GetPracticePlan("plan1"), nullptr);
    EXPECT_EQ(saved.GetPracticePlan("plan1")->mPracticePlanAssets.at(0).mAssetVersion, "a6");

    mState->SaveSavedSessionToStorage();
    Frame();
    // The rewritten file has to equal the version 13 layout in full. Just positions 4 and 5 differ
    // from the helper's values, since a version 12 file had no source and no external token to
    // carry over.
    std::vector<Value> expected = FileValues(13, ObfuscationTools::MD5Sum("hunter2"));
    expected[4] = std::string("None");
    expected[5] = std::string();
    EXPECT_EQ(ReadValues(SessionPath()), expected);
}

TEST_F(UserStateTest, AnUnknownVersionGivesAnEmptySavedSessionAndABrokenFileLeavesItAsItWas) {
    // Two outcomes are told apart. An unknown version counts as read, returns true and empties the
    // session. A file that cannot be read through returns false and changes nothing, even if many
    // values were good before the error.
    struct Case {
        const char* name;
        std::function<void()> write;
        bool read;
        bool emptied;
    };
    const Case cases[] = {
        {"version 11", [&] { WriteFile([](auto& w) { WriteValues(w, FileValues(11, "")); }); }, true, true},
        {"version 14", [&] { WriteFile([](auto& w) { WriteValues(w, FileValues(14, "")); }); }, true, true},
        {"cut short",
         [&] {
             std::vector<Value> v = FileValues(13, "");
             // Twenty values end the file inside the configuration texts, after c6. The
             // identifiers and login values before it read well, so this shows that a partial
             // result is not put into the session.
             v.resize(20);
             WriteFile([&](auto& w) { WriteValues(w, v); });
         },
         false, false},
        {"a text where a count belongs",
         [&] {
             std::vector<Value> v = FileValues(13, "");
             v[30] = std::string("many");  // the count of the profile's teams
             WriteFile([&](auto& w) { WriteValues(w, v); });
         },
         false, false},
        {"another password",
         [&] {
             storage::SaveFileWriter w(storage::SaveFileOptions::Encrypted("SomeoneElse#9876"));
             WriteValues(w, FileValues(13, ""));
             ASSERT_EQ(w.Save(SessionPath()), storage::SaveFileResult::Ok);
         },
         false, false},
        {"not a file of the layer",
         [&] { ASSERT_TRUE(storage::Files::WriteTextAtomic(SessionPath(), "plain words")); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a full session, so both "emptied" and "left alone" are visible.
        // The reset at the end of the loop clears whatever the case left behind.
        Fill(*mState->GetSavedSession());
        const std::string before = Describe(*mState->GetSavedSession());
        c.write();
        EXPECT_EQ(mState->LoadSavedSessionFromStorage(), c.read);
        EXPECT_EQ(Describe(*mState->GetSavedSession()), c.emptied ? Describe(UserSession()) : before);
        mState->ResetSavedSession();
    }
    EXPECT_TRUE(mLog->Contains("UserState.LoadUserSession.1: Reader create error ["));
    EXPECT_TRUE(mLog->Contains("UserState.LoadUserSession.2: Reader read error ["));
}

TEST_F(UserStateTest, AMissingFileIsAWarningAndChangesNothing) {
    Fill(*mState->GetSavedSession());
    const std::string before = Describe(*mState->GetSavedSession());
    EXPECT_FALSE(mState->LoadSavedSessionFromStorage());
    EXPECT_EQ(Describe(*mState->GetSavedSession()), before);
    EXPECT_TRUE(mLog->Contains("UserState.LoadUserSession.3: File does not exist"));
}

TEST_F(UserStateTest, ListsAreWrittenCappedAtAThousandAndRepeatedOrBlankIdentifiersCollapseOnReading) {
    UserSession& saved = *mState->GetSavedSession();
    // One more than the limit: t0 to t1000 are added, the first thousand are written, and t999 is
    // the last one to come back.
    for (int i = 0; i < 1001; ++i) {
        const CP::TeamProfilePackage team = Team("t" + std::to_string(i));
        saved.AddTeam(&team, false);
    }
    mState->SaveSavedSessionToStorage();
    Frame();
    Restart();
    ASSERT_EQ(mState->GetSavedSession()->GetNumTeams(), 1000);
    EXPECT_EQ(mState->GetSavedSession()->GetTeam(999)->mTeamID, "t999");

    // A file holding a repeated identifier and a blank one.
    std::vector<Value> v = FileValues(13, "");
    // Positions in the version 13 layout of FileValues: the team count is value 34, and the only
    // team fills 35 to 58. They have to follow any change to that layout.
    constexpr size_t kTeamCount = 34, kTeamStart = 35, kTeamSize = 24;
    const std::vector<Value> team(v.begin() + kTeamStart, v.begin() + kTeamStart + kTeamSize);
    std::vector<Value> later = team;
    later[0] = std::string("later name");
    std::vector<Value> blank = team;
    // The identifier is a team's last value, and one of only spaces counts as blank.
    blank[kTeamSize - 1] = std::string("  ");
    v[kTeamCount] = int32_t{3};
    // Both inserts go to position 59, so the second pushes the first back and the file order is
    // team, blank, later. Of three teams one remains: the blank is dropped, and the later entry
    // with the same identifier replaces the earlier one.
    v.insert(v.begin() + kTeamStart + kTeamSize, later.begin(), later.end());
    v.insert(v.begin() + kTeamStart + kTeamSize, blank.begin(), blank.end());
    WriteFile([&](auto& w) { WriteValues(w, v); });
    ASSERT_TRUE(mState->LoadSavedSessionFromStorage());
    ASSERT_EQ(mState->GetSavedSession()->GetNumTeams(), 1);
    EXPECT_EQ(mState->GetSavedSession()->GetTeam(0)->mName, "later name");
}

TEST_F(UserStateTest, ASaveFlaggedManyTimesInAFrameIsWrittenOnceAtTheNextUpdate) {
    Fill(*mState->GetSavedSession());
    for (int i = 0; i < 3; ++i) mState->SaveSavedSessionToStorage();
    // Nothing is written by the call itself, so callers may flag a save as often as they like
    // within a frame.
    EXPECT_FALSE(storage::SaveFile::Exists(SessionPath()));
    Frame();
    EXPECT_TRUE(storage::SaveFile::Exists(SessionPath()));
    // With the file deleted, a second write would bring it back, so its absence after another
    // frame shows that the flag was cleared by the first.
    ASSERT_TRUE(storage::SaveFile::Remove(SessionPath()));
    Frame();
    EXPECT_FALSE(storage::SaveFile::Exists(SessionPath()));  // one write for the three flags
}

// Flags a save after every update of its frame: what a screen's late handler does just before quit.
class LateFlagger : public Component {
protected:
    void LateUpdate() override {
        Fill(*UserState::Instance()->GetSavedSession());
        UserState::Instance()->SaveSavedSessionToStorage();
    }
};

TEST_F(UserStateTest, ASaveFlaggedInTheLastFrameIsWrittenWhenTheAppQuits) {
    Frame();
    SceneObject::Create("flagger")->AddComponent<LateFlagger>();
    mEngine->RequestQuit();
    // Step returns false once a quit was requested. The file has to exist after this call with no
    // further frame, so the save comes from the quit handling and not from the next update.
    EXPECT_FALSE(mEngine->Step(0.125f));
    // The run is over, so the old pointer is dropped, and Restart fetches a new one.
    mState = nullptr;
    EXPECT_TRUE(storage::SaveFile::Exists(SessionPath()));
    Restart();
    EXPECT_EQ(mState->GetSavedSession()->GetCurrentTeamID(), "team1");
}

TEST_F(UserStateTest, ResetAllSignsOutGoesOnlineEmptiesBothSessionsAndDeletesTheFile) {
    Fill(*mState->GetSavedSession());
    mState->SaveSavedSessionToStorage();
    Frame();
    mState->SetLoggedIn(true);
    mState->SetWorkingOnline(false);
    // Holding the pointer across the reset shows that ResetAll puts a new session in place and
    // does not clear the old one under its holder.
    const UserState::SessionPtr held = mState->GetCurrentSession();
    Fill(*held);
    mState->ResetAll();
    EXPECT_FALSE(mState->IsLoggedIn());
    EXPECT_TRUE(mState->IsWorkingOnline());
    EXPECT_FALSE(storage::SaveFile::Exists(SessionPath()));
    EXPECT_EQ(Describe(*mState->GetCurrentSession()), Describe(UserSession()));
    EXPECT_EQ(Describe(*mState->GetSavedSession()), Describe(UserSession()));
    EXPECT_NE(held, mState->GetCurrentSession());
    EXPECT_EQ(held->GetCurrentTeamID(), "team1");  // a holder's old session stays valid
}

// Goes through setting, saving, loading and checking the secrets, with one log capture across both
// runs, so a line from any of these steps is looked at.
TEST_F(UserStateTest, NoTokenOrPasswordReachesTheLog) {
    mState->SetRememberMeAuthenticationToken(kToken);
    mState->SetRememberExternalAuthenticationToken(kExternalToken);
    mState->SetRememberMePassword("hunter2");
    mState->SaveSavedSessionToStorage();
    Frame();
    Restart();
    mState->IsValidSavedUsernameAndPassword("coach@example.com", "hunter2");
    for (const std::string& line : mLog->Lines()) {
        EXPECT_EQ(line.find(kToken), std::string::npos) << line;
        EXPECT_EQ(line.find(kExternalToken), std::string::npos) << line;
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    }
}

// ---------------------------------------------------------------------------------------------
// The remembered password

TEST_F(UserStateTest, TheRememberedPasswordIsASaltedVerifierAndAnOldDigestStillSignsInUntilReplaced) {
    mState->SetRememberMeUsername("coach@example.com");
    // An older file's plain MD5 digest in the slot.
    mState->GetSavedSession()->SetPasswordMD5Hash(ObfuscationTools::MD5Sum("hunter2"));
    EXPECT_TRUE(mState->IsValidSavedUsernameAndPassword("coach@example.com", "hunter2"));
    EXPECT_FALSE(mState->IsValidSavedUsernameAndPassword("coach@example.com", "hunter3"));

    // The next successful sign-in remembers the password again: the slot now holds a verifier.
    mState->SetRememberMePassword("hunter2");
    // Setting the password writes the same verifier to the saved and the current session, so the
    // two stay equal without a copy step.
    const std::string verifier = mState->GetSavedSession()->GetPasswordMD5Hash();
    EXPECT_TRUE(PasswordVerifier::IsVerifier(verifier));
    EXPECT_EQ(mState->GetCurrentSession()->GetPasswordMD5Hash(), verifier);
    EXPECT_EQ(verifier.find(ObfuscationTools::MD5Sum("hunter2")), std::string::npos);
    EXPECT_TRUE(mState->IsValidSavedUsernameAndPassword("coach@example.com", "hunter2"));

    // It survives the file, and the install keeps one salt.
    mState->SaveSavedSessionToStorage();
    Frame();
    Restart();
    EXPECT_TRUE(mState->IsValidSavedUsernameAndPassword("coach@example.com", "hunter2"));
    mState->SetRememberMePassword("hunter2");
    const std::string again = mState->GetSavedSession()->GetPasswordMD5Hash();
    // The text up to the last '$' holds everything but the key, including the salt. It has to be
    // the same after a restart, which shows that the salt is reused and not drawn anew for each
    // password.
    EXPECT_EQ(again.substr(0, again.rfind('$')), verifier.substr(0, verifier.rfind('$')));
}

TEST_F(UserStateTest, OfflineCredentialChecksRefuseBlanksAndMismatches) {
    mState->SetRememberMeUsername("coach@example.com");
    mState->SetRememberMePassword("hunter2");
    struct Case {
        const char* username;
        const char* password;
        bool valid;
    };
    // User name and password are both compared with regard to case, and a blank in either is
    // refused.
    const Case cases[] = {
        {"coach@example.com", "hunter2", true},  {"Coach@example.com", "hunter2", false},
        {"coach@example.com", "Hunter2", false}, {"", "hunter2", false},
        {"coach@example.com", " ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.username) + " / " + c.password);
        EXPECT_EQ(mState->IsValidSavedUsernameAndPassword(c.username, c.password), c.valid);
    }

    // An empty saved password slot refuses everything; remembering the empty text refuses every
    // real password.
    mState->GetSavedSession()->SetPasswordMD5Hash("");
    EXPECT_FALSE(mState->IsValidSavedUsernameAndPassword("coach@example.com", "hunter2"));
    mState->SetRememberMePassword("");
    EXPECT_FALSE(mState->IsValidSavedUsernameAndPassword("coach@example.com", "hunter2"));
}

TEST(PasswordVerifier, MalformedOrHostileStoredTextsNeverMatch) {
    kelv::servertest::TestDataFolder folder;
    const std::string good = PasswordVerifier::Make("hunter2");
    ASSERT_TRUE(PasswordVerifier::Matches(good, "hunter2"));
    // The name "pbkdf2-sha256" has 13 characters, so the first '$' is at index 13. Searching from
    // 14 finds the one after the iteration count, and the 32 characters behind it are the salt.
    const std::string salt = good.substr(good.find('$', 14) + 1, 32);
    const std::string key = good.substr(good.rfind('$') + 1);
    // Built from the real salt and key so that most entries are wrong in just one part: a missing
    // key, a count of zero, far too large or negative, another hash name, a salt two characters
    // short, a trailing separator, or a character that is not hexadecimal. Matches has to return
    // false for each.
    const std::vector<std::string> bad = {
        "",
        "pbkdf2-sha256$1000$" + salt,
        "pbkdf2-sha256$0$" + salt + "$" + key,
        "pbkdf2-sha256$4294967295$" + salt + "$" + key,  // would stall the app for minutes
        "pbkdf2-sha256$-5$" + salt + "$" + key,
        "pbkdf2-sha1$1000$" + salt + "$" + key,
        "pbkdf2-sha256$1000$" + salt.substr(2) + "$" + key,
        "pbkdf2-sha256$1000$" + salt + "$" + key + "$",
        "pbkdf2-sha256$1000$" + salt + "$" + key.substr(1) + "G",
        "ABCDEF0123456789ABCDEF0123456789",  // an upper-case digest is no digest of ours
    };
    for (const std::string& stored : bad) {
        SCOPED_TRACE(stored);
        EXPECT_FALSE(PasswordVerifier::Matches(stored, "hunter2"));
    }
}

// ---------------------------------------------------------------------------------------------
// Sessions

TEST_F(UserStateTest, CopiesBetweenTheSessionsAreDeepAndTheLoginValuesCopyAlone) {
    Fill(*mState->GetSavedSession());
    mState->SetCurrentSessionFromSavedSession();
    EXPECT_EQ(Describe(*mState->GetCurrentSession()), Describe(*mState->GetSavedSession()));
    EXPECT_EQ(mState->GetCurrentSession()->GetAuthenticationToken(), kToken);
    // Changing a team in one session must not show in the other, so the lists are copied and not
    // shared.
    mState->GetCurrentSession()->GetTeam(0)->mName = "changed";
    EXPECT_EQ(mState->GetSavedSession()->GetTeam(0)->mName, "Team team1");

    mState->ResetCurrentSession();
    // The narrow copy takes the source, both remembered tokens and the user name. The user name
    // hash and the teams stay empty, unlike after the full copy above.
    mState->SetAuthenticationAndLoginFromSavedSession();
    const UserSession& current = *mState->GetCurrentSession();
    EXPECT_EQ(current.GetLastAuthenticationSource(), Source::TeamSnap);
    EXPECT_EQ(current.GetRememberMeAuthenticationToken(), kToken);
    EXPECT_EQ(current.GetRememberExternalAuthenticationToken(), kExternalToken);
    EXPECT_EQ(current.GetRememberMeUsername(), "coach@example.com");
    EXPECT_EQ(current.GetUsernameMD5Hash(), "");
    EXPECT_EQ(current.GetNumTeams(), 0);
}

TEST_F(UserStateTest, WithoutASignInTheMainSceneIsLoaded) {
    mEngine->RegisterScene("MainScene", [](Scene&) {});
    mEngine->RegisterScene("Other", [](Scene&) {});
    ASSERT_TRUE(mEngine->LoadSceneImmediately("Other"));
    mState->SetLoggedIn(true);
    EXPECT_TRUE(mState->HandleUserLoggedInStatus());
    // The scene change is looked at after a frame, in both directions: signed in, the active scene
    // stays, and signed out, it becomes MainScene.
    Frame();
    EXPECT_EQ(mEngine->GetActiveSceneName(), "Other");
    mState->SetLoggedIn(false);
    EXPECT_FALSE(mState->HandleUserLoggedInStatus());
    Frame();
    EXPECT_EQ(mEngine->GetActiveSceneName(), "MainScene");
}

TEST(UserSession, TeamsAndPlansAreUniqueByIdentifierAndUpdatedOnlyWhenAsked) {
    UserSession s;
    CP::TeamProfilePackage team = Team("team1");
    s.AddTeam(&team, false);
    // Changing the local package after adding it does not touch the session's copy. The second
    // add, with false, finds the identifier and keeps the old name, and only true replaces it.
    team.mName = "renamed";
    s.AddTeam(&team, false);
    EXPECT_EQ(s.GetTeam("team1")->mName, "Team team1");
    s.AddTeam(&team, true);
    EXPECT_EQ(s.GetTeam("team1")->mName, "renamed");
    const CP::TeamProfilePackage blank = Team(" ");
    // A blank identifier and a null pointer are ignored even when updating is asked for. Lookups
    // with an index out of range or a blank identifier return null.
    s.AddTeam(&blank, true);
    s.AddTeam(nullptr, true);
    EXPECT_EQ(s.GetNumTeams(), 1);
    EXPECT_EQ(s.GetTeam(1), nullptr);
    EXPECT_EQ(s.GetTeam(-1), nullptr);
    EXPECT_EQ(s.GetTeam(""), nullptr);

    CP::PracticePlanProfilePackage plan = Plan("plan1");
    s.AddPracticePlan(&plan, false);
    plan.mTitle = "new title";
    s.AddPracticePlan(&plan, true);
    EXPECT_EQ(s.GetPracticePlans().size(), 1u);
    EXPECT_EQ(s.GetPracticePlan("plan1")->mTitle, "new title");
    EXPECT_EQ(s.GetPracticePlan("  "), nullptr);
}

TEST(UserSession, GatheringAndPruningFollowTheProfileAndTheTeams) {
    UserSession s;
    Fill(s);
    // A blank, a repeat and a team the session does not hold. Gathering gives team2 and team9 in
    // profile order: blank and repeat are dropped, while the unknown team9 stays because the list
    // comes from the profile alone.
    s.GetUserProfile().mTeamIDs = {"team2", "", "team9", "team2"};
    EXPECT_EQ(s.GatherTeamProfileIDsFromUserProfile(), (std::vector<std::string>{"team2", "team9"}));
    const CP::TeamProfilePackage again = Team("team3", {"plan1"});
    s.AddTeam(&again, false);
    const auto references = s.GatherPracticePlanProfilesFromTeamProfiles();
    // team1, team2 and team3 refer to plan1, plan2 and plan1, giving three references in team
    // order.
    ASSERT_EQ(references.size(), 3u);  // repeats kept
    EXPECT_EQ(references[2].mPracticePlanID, "plan1");
    EXPECT_EQ(
        s.GatherAllAssetIDsFromPracticePlans(),
        (std::vector<std::string>{"plan1-pb", "plan1-au", "plan1-br", "plan2-pb", "plan2-au", "plan2-br"}));

    // Teams have to be pruned before plans, because plans are judged by the teams that remain.
    // Only team2 is in the profile, and it refers to plan2, so plan1 goes once team1 and team3 are
    // gone.
    s.RemoveTeamsNotInUserProfile();
    ASSERT_EQ(s.GetNumTeams(), 1);
    EXPECT_EQ(s.GetTeam(0)->mTeamID, "team2");
    s.RemovePracitcePlansNotInTeamProfiles();
    ASSERT_EQ(s.GetPracticePlans().size(), 1u);
    EXPECT_EQ(s.GetPracticePlans()[0].mID, "plan2");

    // An empty profile list means no teams, not "no filter": everything is removed.
    s.GetUserProfile().mTeamIDs.clear();
    s.RemoveTeamsNotInUserProfile();
    EXPECT_EQ(s.GetNumTeams(), 0);
    s.RemovePracitcePlansNotInTeamProfiles();
    EXPECT_TRUE(s.GetPracticePlans().empty());
}

TEST(AuthenticationAndLoginHelper, SourceNamesAreExactAndAnythingElseIsNone) {
    struct Case {
        Source source;
        const char* name;
    };
    const Case names[] = {{Source::None, "None"},
                          {Source::Kelv, "Kelv"},
                          {Source::SportsEngine, "SportsEngine"},
                          {Source::TeamSnap, "TeamSnap"},
                          {static_cast<Source>(7), "None"}};
    for (const Case& c : names)
        EXPECT_EQ(AuthenticationAndLoginHelper::GetAuthenticationSourceString(c.source), c.name);
    // The match is on the exact name, so other letter case, an empty text and a number written as
    // text all give None.
    const Case texts[] = {
        {Source::TeamSnap, "TeamSnap"}, {Source::None, "teamsnap"}, {Source::None, ""}, {Source::None, "2"},
        {Source::None, "Unknown"},      {Source::Kelv, "Kelv"}};
    for (const Case& c : texts)
        EXPECT_EQ(AuthenticationAndLoginHelper::GetAuthenticationSource(c.name), c.source);

    UserSession s;
    // A number outside the enum can be stored by a cast, and the session then reports None.
    s.SetLastAuthenticationSource(static_cast<Source>(9));
    EXPECT_EQ(s.GetLastAuthenticationSource(), Source::None);
}

}  // namespace
}  // namespace kelv
