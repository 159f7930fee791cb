// The user-profile workflows: the network one against a scripted server through the real server
// client, download queue, session and registry; the offline one from the session.

#include "core/EventManager.h"
#include "server/NetworkUserProfileWorkflow.h"
#include "server/OfflineUserProfileWorkflow.h"
#include "server/UserSession.h"
#include "tests/server/WorkflowTestSupport.h"

#include <any>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kelv {
namespace {

using namespace kelv::testing;
using Type = WorkflowSequence::SequenceType;
using Final = WorkflowSequence::FinalStateEnum;
using SeqError = WorkflowSequence::SequenceError;
using ProfileError = UserProfileWorkflow::ErrorsEnum;
using CP = CommunicationPackages;
using Format = StoredAsset::FileFormatEnum;

// Checks how a user's profile, teams, practice plans and their assets get into the session and the
// asset registry. The builders below write the server's replies, which chain by ID: a profile
// names teams, a team names plans with versions, and a plan lists assets, so each ID must match a
// scripted path. Begin starts a workflow and records its reports in a Run, then Finish or a fixed
// number of frames carries it to its end. The tests compare final state, error code, session
// content and the requests sent. Offline runs work from plans already in the session and send
// nothing.
std::string Profile(const std::vector<std::string>& teams) {
    std::string list;
    // The comma goes in front of every entry but the first, so two teams give two objects with one
    // comma between them and an empty list gives an empty array.
    for (const std::string& team : teams)
        list += (list.empty() ? "" : ",") + (R"({"teamID":")" + team + R"("})");
    return R"({"firstName":"Casey","lastName":"Morgan","username":"coach@example.com","teams":[)" + list +
           "]}";
}

// The reply has no team ID field, only a name built from it, so the session's team ID must come
// from the profile. Logo, sport and sport configuration are the same assets for every team, which
// lets a test see whether a shared asset is fetched twice.
std::string Team(const std::string& id, const std::vector<std::pair<std::string, std::string>>& plans) {
    std::string list;
    // The version here belongs to the team's reference to the plan. The plan's own reply states
    // its version separately, and tests keep the two equal.
    for (const auto& [plan, version] : plans) {
        list += (list.empty() ? "" : ",") +
                (R"({"practicePlanID":")" + plan + R"(","practicePlanVersion":")" + version + R"("})");
    }
    return R"({"name":"Team )" + id +
           R"(","announcement":"Bring water.",)"
           R"("logoImageAssetID":"3002","logoImageAssetFileName":"logo.png","logoImageAssetType":"image",)"
           R"("logoImageAssetName":"Logo","logoImageAssetLocation":"https://api.kelv.test/files/3002/logo.png?v=1",)"
           R"("logoImageAssetVersion":"20240301090000",)"
           R"("sportAssetID":"3010","sportAssetFileName":"sport-soccer.3pg","sportAssetType":"sport",)"
           R"("sportAssetName":"Soccer","sportAssetLocation":"https://api.kelv.test/files/3010/s.3pg?v=1",)"
           R"("sportAssetVersion":"20240301090000",)"
           R"("sportConfigurationAssetID":"3011","sportConfigurationAssetFileName":"c.3pc",)"
           R"("sportConfigurationAssetType":"sportconfiguration","sportConfigurationAssetName":"Configuration",)"
           R"("sportConfigurationAssetLocation":"https://api.kelv.test/files/3011/c.3pc?v=1",)"
           R"("sportConfigurationAssetVersion":"20240301090000","practicePlans":[)" +
           list + "]}";
}

// The supporting argument is finished JSON, normally the result of another call, and lands in the
// nested array. An empty location describes an asset the server has no file for.
std::string AssetEntry(const std::string& id, const std::string& type, const std::string& fileName,
                       const std::string& location, const std::string& supporting = "") {
    return R"({"assetID":")" + id + R"(","assetType":")" + type + R"(","assetFileName":")" + fileName +
           R"(","assetName":"Asset )" + id + R"(","assetDescription":"About )" + id +
           R"(","assetLocation":")" + location + R"(","assetVersion":"20240310120000","supportingAssets":[)" +
           supporting + "]}";
}

// Several assets must be joined with commas by the caller. As with teams, the reply does not
// contain the plan's ID.
std::string Plan(const std::string& title, const std::string& version, const std::string& assets = "") {
    return R"({"title":")" + title + R"(","description":"Passing","version":")" + version +
           R"(","practicePlanAssets":[)" + assets + "]}";
}

// The default title differs from the titles in the scripted replies, so the title alone tells
// whether a plan was kept or fetched.
CP::PracticePlanProfilePackage SavedPlan(const std::string& id, const std::string& version,
                                         const std::string& title = "Saved title") {
    CP::PracticePlanProfilePackage plan;
    plan.mID = id;
    plan.mVersion = version;
    plan.mTitle = title;
    return plan;
}

// Records the broadcast events it is handed.
class EventProbe : public Component {
public:
    // The payload is ignored; only the kind of event and its order of arrival are kept.
    void OnEvent(EventManager::EventTypeEnum eventType, const EventManager::EventPayload&) {
        mSeen.push_back(eventType);
    }
    std::vector<EventManager::EventTypeEnum> mSeen;
};

// Holds one application per test. The plan selection test further down does without this fixture,
// since each of its cases needs an application of its own.
class UserProfileWorkflowsTest : public ::testing::Test {
protected:
    struct Run {
        // Receives one entry per report, in step with mPasses, so a comparison with a single value
        // also catches a second report.
        std::vector<Final> mFinals;
        std::vector<int> mPasses;
    };

    // The user ID is part of the profile request's path, so it has to be in the session before a
    // run starts, and it must match the scripted users path.
    void SetUp() override { Current().GetAuthenticationPackage().mUserID = "1001"; }

    // Only starts the run; the test decides how many frames follow. The Run is captured by
    // reference and must outlive the callback's last call.
    std::shared_ptr<UserProfileWorkflow> Begin(Type type, Run& run, bool force = false) {
        auto workflow = mApp.Create<UserProfileWorkflow>(type);
        if (!workflow) return nullptr;
        // The cast gives null for the offline workflow, so force has no effect there. The flag is
        // set before Start so that it holds for the whole run.
        if (auto* network = dynamic_cast<NetworkUserProfileWorkflow*>(workflow.get())) {
            network->SetForceDownloadOfAllPracticePlans(force);
        }
        workflow->SetFinalStatusCallback(
            [this, &run](Final final, const std::string&, bool, const std::any&) {
                run.mFinals.push_back(final);
                // Counts the start frame as pass 1, so a report 4 frames later is pass 5.
                run.mPasses.push_back(mApp.Frame() - mStartFrame + 1);
            });
        EXPECT_EQ(workflow->Start(), SeqError::None);
        // Read before the test runs any frame, because the callback measures its pass from here.
        mStartFrame = mApp.Frame();
        return workflow;
    }
    // Returns false when nothing was reported within maxFrames. Handing back a bool lets the test
    // put the ASSERT in its own body, where a failure ends the test itself.
    bool Finish(Run& run, int maxFrames = 120) {
        return mApp.RunUntil([&] { return !run.mFinals.empty(); }, maxFrames);
    }
    UserSession& Current() { return *mApp.User().GetCurrentSession(); }
    // A separate session from the current one: a network run fills the current session and takes
    // from this one what it does not fetch anew.
    UserSession& Saved() { return *mApp.User().GetSavedSession(); }

    WorkflowApp mApp;
    int mStartFrame = 0;
};

// =============================================================================================
// Network
// =============================================================================================

TEST_F(UserProfileWorkflowsTest, AProfileRunFillsTheSessionAndRegistersThePlansAssets) {
    // Left from an earlier run: a team the profile no longer lists, a plan no team references.
    CP::TeamProfilePackage oldTeam;
    // Neither this team nor plan 4999 appears in any reply below, so both must be gone after the
    // run.
    oldTeam.mTeamID = "2999";
    Current().AddTeam(&oldTeam, true);
    const CP::PracticePlanProfilePackage oldPlan = SavedPlan("4999", "1");
    Current().AddPracticePlan(&oldPlan, true);

    // Two teams make three plan references to two plans: 2001 refers to 4001, and 2002 to 4001 and
    // 4002.
    mApp.Server().Api("/users/1001", 200, Profile({"2001", "2002"}));
    mApp.Server().Api("/teams/2001", 200, Team("2001", {{"4001", "20240310120000"}}));
    mApp.Server().Api("/teams/2002", 200,
                      Team("2002", {{"4001", "20240310120000"}, {"4002", "20240311120000"}}));
    // Nested into asset 3101 as a supporting asset, to show that such assets are registered in
    // their own right.
    const std::string narration =
        AssetEntry("3102", "audio", "n.mp3", "https://api.kelv.test/files/3102/n.mp3?v=1");
    mApp.Server().Api("/practiceplans/4001", 200,
                      Plan("Tuesday", "20240310120000",
                           AssetEntry("3101", "playbook", "t.3px",
                                      "https://api.kelv.test/files/3101/t.3px?v=1", narration) +
                               "," + AssetEntry("3110", "coachbreak", "", "")));
    mApp.Server().Api(
        "/practiceplans/4002", 200,
        Plan("Thursday", "20240311120000",
             AssetEntry("3105", "image", "g.png", "https://api.kelv.test/files/3105/g.png?v=1")));
    // The logo is the one file with a scripted reply.
    mApp.Server().Route("/files/3002/logo.png", 200, "logo bytes");

    Run run;
    auto workflow = Begin(Type::NetworkUserProfile, run);
    ASSERT_TRUE(Finish(run));

    EXPECT_EQ(run.mFinals, std::vector<Final>{Final::SuccessfulEndOfWorkflow});
    EXPECT_EQ(workflow->ErrorCode(), ProfileError::None);
    EXPECT_EQ(Current().GetUserProfile().mFirstName, "Casey");
    // Exactly two teams: the count would be three if the left-over one had survived.
    ASSERT_EQ(Current().GetNumTeams(), 2);
    EXPECT_NE(Current().GetTeam(std::string("2002")), nullptr);
    EXPECT_EQ(Current().GetTeam(std::string("2999")), nullptr) << "the profile no longer lists it";
    ASSERT_EQ(Current().GetPracticePlans().size(), 2u) << "a plan two teams share is kept once";
    EXPECT_EQ(Current().GetPracticePlan(std::string("4999")), nullptr);
    // Requests follow the references and not the distinct plans, so 4001 is sent for twice
    // although the session keeps one copy.
    EXPECT_EQ(mApp.Sent("/practiceplans/4001").size(), 2u) << "it is asked for once per reference";
    // The list keeps the order of the teams and of the plans within each team, with the duplicate
    // left in.
    EXPECT_EQ(dynamic_cast<NetworkUserProfileWorkflow&>(*workflow).GetPracticePlanIDsToRetrieve(),
              (std::vector<std::string>{"4001", "4001", "4002"}));

    // Covers each origin: a plan's asset, its supporting asset, the second plan's asset, and the
    // two sport assets of the teams. Being registered and having a file are separate states, and
    // the profile run brings about only the first for these.
    for (const char* id : {"3101", "3102", "3105", "3010", "3011"}) {
        EXPECT_TRUE(mApp.Storage().HasStoredAsset(id)) << id << " is registered";
        EXPECT_FALSE(mApp.IsAvailable(id)) << id << " has no file yet";
    }
    // The local name is made of the asset ID and the extension of the server's file name: t.3px of
    // asset 3101 becomes 3101.3px.
    EXPECT_EQ(mApp.Storage().GetAssetFromID("3101")->GetLocalFileName(), "3101.3px");
    EXPECT_FALSE(mApp.Storage().HasStoredAsset("3110")) << "an asset without server location is skipped";
    // Both teams name logo 3002, yet only one request goes out.
    EXPECT_EQ(mApp.Sent("/files/3002/").size(), 1u) << "the team logo is fetched, once";
    // The logo need not have arrived when the run ends, so up to 20 more frames are allowed for
    // it.
    EXPECT_TRUE(mApp.RunUntil([&] { return mApp.IsAvailable("3002"); }, 20));
}

TEST_F(UserProfileWorkflowsTest, AProfileWithoutTeamsEndsAtOnce) {
    // A team chosen earlier, which the empty profile must clear again.
    Current().SetCurrentTeamID("2001");
    mApp.Server().Api("/users/1001", 200, Profile({}));
    Run run;
    auto workflow = Begin(Type::NetworkUserProfile, run);
    ASSERT_TRUE(Finish(run));
    EXPECT_EQ(run.mFinals, std::vector<Final>{Final::SuccessfulEndOfWorkflow});
    // The final state is a success and only the error code says that there were no teams, so a
    // caller has to look at both.
    EXPECT_EQ(workflow->ErrorCode(), ProfileError::NoTeamsAvailableInData);
    EXPECT_EQ(Current().GetCurrentTeamID(), "");
    EXPECT_TRUE(mApp.Sent("/teams/").empty());
}

TEST_F(UserProfileWorkflowsTest, TeamsWithoutPlansEndWithNoPracticePlansAndStayInTheSession) {
    mApp.Server().Api("/users/1001", 200, Profile({"2001"}));
    // The team itself arrives normally but refers to no plans, so the run ends before the plan
    // step.
    mApp.Server().Api("/teams/2001", 200, Team("2001", {}));
    Run run;
    auto workflow = Begin(Type::NetworkUserProfile, run);
    ASSERT_TRUE(Finish(run));
    EXPECT_EQ(run.mFinals, std::vector<Final>{Final::SuccessfulEndOfWorkflow});
    EXPECT_EQ(workflow->ErrorCode(), ProfileError::NoPracticePlansAvailable);
    // Ending early must not cost the session the team that was fetched.
    EXPECT_EQ(Current().GetNumTeams(), 1);
    EXPECT_TRUE(mApp.Sent("/practiceplans/").empty());
}

// Each case puts plan 4001 in the saved session, has a team refer to it with some version, and
// then checks from the request count and the title which copy the current session got.
TEST(UserProfilePlanSelectionTest, APlanIsFetchedOnlyWhenMissingNewerOrForced) {
    struct Case {
        const char* mName;
        std::string mSavedVersion;
        std::string mReferenceVersion;
        bool mForce;
        bool mFetched;
    };
    // A saved plan without a version is fetched, whereas a reference without a version gives no
    // ground for a fetch unless it is forced.
    const Case cases[] = {
        {"same version", "20240310120000", "20240310120000", false, false},
        {"newer reference", "20240310120000", "20240312120000", false, true},
        {"saved plan without version", "", "20240310120000", false, true},
        {"same version, forced", "20240310120000", "20240310120000", true, true},
        {"reference without version", "20240310120000", "", false, false},
        {"reference without version, forced", "20240310120000", "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // A new application for each case, so that a plan fetched in one case is not already there
        // in the next and requests are counted from zero.
        WorkflowApp app;
        UserSession& current = *app.User().GetCurrentSession();
        current.GetAuthenticationPackage().mUserID = "1001";
        const CP::PracticePlanProfilePackage saved = SavedPlan("4001", c.mSavedVersion);
        // Put in the saved session, not the current one, so a plan that is not fetched has to be
        // carried over to be found below.
        app.User().GetSavedSession()->AddPracticePlan(&saved, true);
        app.Server().Api("/users/1001", 200, Profile({"2001"}));
        app.Server().Api("/teams/2001", 200, Team("2001", {{"4001", c.mReferenceVersion}}));
        // Scripted even where no fetch is expected: an unwanted request would then be answered and
        // show in both the count and the title.
        app.Server().Api("/practiceplans/4001", 200, Plan("Fetched title", c.mReferenceVersion));

        auto workflow = app.Create<NetworkUserProfileWorkflow>(Type::NetworkUserProfile);
        ASSERT_NE(workflow, nullptr);
        workflow->SetForceDownloadOfAllPracticePlans(c.mForce);
        bool ended = false;
        workflow->SetFinalStatusCallback(
            [&ended](Final, const std::string&, bool, const std::any&) { ended = true; });
        ASSERT_EQ(workflow->Start(), SeqError::None);
        ASSERT_TRUE(app.RunUntil([&] { return ended; }, 120));
        EXPECT_EQ(app.Sent("/practiceplans/4001").size(), c.mFetched ? 1u : 0u);
        const auto* plan = current.GetPracticePlan(std::string("4001"));
        // The plan must be in the current session in every case, whether fetched or carried over.
        ASSERT_NE(plan, nullptr);
        EXPECT_EQ(plan->mTitle, c.mFetched ? "Fetched title" : "Saved title");
    }
}

TEST_F(UserProfileWorkflowsTest, AProfileThatCannotBeHadIsNotReportedAsASuccess) {
    struct Case {
        long mStatus;
        Final mFinal;
        ProfileError mError;
    };
    // 404 is treated like 500, as a communication error; only 401 means that the user is not
    // signed in.
    const Case cases[] = {
        {500, Final::CommunicationErrorInWorkflow, ProfileError::GeneralCommunicationError},
        {404, Final::CommunicationErrorInWorkflow, ProfileError::GeneralCommunicationError},
        {401, Final::UserNotLoggedIn, ProfileError::NotLoggedIn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mStatus);
        mApp.Server().Api("/users/1001", c.mStatus, "{}");
        Run run;
        auto workflow = Begin(Type::NetworkUserProfile, run);
        ASSERT_TRUE(Finish(run));
        EXPECT_EQ(run.mFinals, std::vector<Final>{c.mFinal});
        EXPECT_EQ(workflow->ErrorCode(), c.mError);
        // The callback refers to this round's Run, so the workflow is destroyed before the Run
        // goes out of scope.
        mApp.Destroy(workflow);
    }
    // Checked after all three rounds: without a profile there is no team to ask for.
    EXPECT_TRUE(mApp.Sent("/teams/").empty());
}

TEST_F(UserProfileWorkflowsTest, ATeamWhoseRequestFailsKeepsWhatTheSavedSessionHeld) {
    CP::TeamProfilePackage savedTeam;
    savedTeam.mTeamID = "2002";
    savedTeam.mName = "Saved team";
    savedTeam.mPracticePlanProfiles.resize(1);
    // The saved team refers to plan 4002 with the same version as the saved plan, so the pair is
    // consistent and the plan needs no fetch. No reply is scripted for it.
    savedTeam.mPracticePlanProfiles[0].mPracticePlanID = "4002";
    savedTeam.mPracticePlanProfiles[0].mPracticePlanVersion = "20240311120000";
    Saved().AddTeam(&savedTeam, true);
    const CP::PracticePlanProfilePackage savedPlan = SavedPlan("4002", "20240311120000");
    Saved().AddPracticePlan(&savedPlan, true);

    mApp.Server().Api("/users/1001", 200, Profile({"2001", "2002"}));
    mApp.Server().Api("/teams/2001", 200, Team("2001", {{"4001", "20240310120000"}}));
    // Only this team fails; the profile and the other team arrive, and the run as a whole is
    // expected to succeed.
    mApp.Server().Api("/teams/2002", 500, "{}");
    mApp.Server().Api("/practiceplans/4001", 200, Plan("Tuesday", "20240310120000"));
    Run run;
    auto workflow = Begin(Type::NetworkUserProfile, run);
    ASSERT_TRUE(Finish(run));

    EXPECT_EQ(run.mFinals, std::vector<Final>{Final::SuccessfulEndOfWorkflow});
    const auto* team = Current().GetTeam(std::string("2002"));
    ASSERT_NE(team, nullptr);
    EXPECT_EQ(team->mName, "Saved team");
    // Only the saved team refers to 4002, so the plan survives just because the team's saved
    // references are taken over with it.
    ASSERT_NE(Current().GetPracticePlan(std::string("4002")), nullptr) << "its plan is not dropped either";
    EXPECT_NE(Current().GetPracticePlan(std::string("4001")), nullptr);
}

TEST_F(UserProfileWorkflowsTest, ARefusedTokenOnALogoEndsTheRunAsNotSignedIn) {
    mApp.Server().Api("/users/1001", 200, Profile({"2001"}));
    mApp.Server().Api("/teams/2001", 200, Team("2001", {{"4001", "20240310120000"}}));
    // The logo is a side download, but a 401 on it is still expected to end the entire run.
    mApp.Server().Route("/files/3002/logo.png", 401, "");
    // The plan never answers, so the run is still going when the logo's reply comes.
    Run run;
    auto workflow = Begin(Type::NetworkUserProfile, run);
    ASSERT_TRUE(Finish(run));
    EXPECT_EQ(run.mFinals, std::vector<Final>{Final::UserNotLoggedIn});
    EXPECT_EQ(workflow->ErrorCode(), ProfileError::NotLoggedIn);
}

// =============================================================================================
// Offline
// =============================================================================================

TEST_F(UserProfileWorkflowsTest, TheOfflineRunRegistersTheSessionsAssetsAndAsksForTheMediaList) {
    // The probe is bound before the workflow starts, so an event sent at any point of the run is
    // recorded.
    SceneObject* object = SceneObject::Create("event probe");
    auto* probe = object->AddComponent<EventProbe>();
    EventManager::AddOnEvent(EventManager::EventCallback::Bind(probe, &EventProbe::OnEvent));

    CP::PracticePlanProfilePackage plan = SavedPlan("4001", "1");
    plan.mPracticePlanAssets.resize(2);
    plan.mPracticePlanAssets[0].mAssetID = "3101";
    plan.mPracticePlanAssets[0].mAssetFormat = "playbook";
    plan.mPracticePlanAssets[0].mAssetFileName = "t.3px";
    plan.mPracticePlanAssets[0].mAssetName = "Triangle";
    plan.mPracticePlanAssets[0].mAssetServerLocation = "https://api.kelv.test/files/3101/t.3px?v=1";
    // Copied after the first asset is complete, so the second differs from it in ID and server
    // location only.
    plan.mPracticePlanAssets[1] = plan.mPracticePlanAssets[0];
    plan.mPracticePlanAssets[1].mAssetID = "3102";
    // A single blank counts as no location, which is why 3102 must stay unregistered while 3101 is
    // registered.
    plan.mPracticePlanAssets[1].mAssetServerLocation = " ";
    // The offline run reads the current session, so the plan has to be added here and before the
    // start.
    Current().AddPracticePlan(&plan, true);
    mApp.User().SetWorkingOnline(false);

    Run run;
    auto workflow = Begin(Type::OfflineUserProfile, run);
    ASSERT_NE(workflow, nullptr);
    // A fixed number of frames, not Finish, lets the test go past the expected end at pass 5 and
    // notice a second report.
    mApp.Frames(6);
    EXPECT_EQ(run.mFinals, std::vector<Final>{Final::SuccessfulEndOfWorkflow});
    EXPECT_EQ(run.mPasses, std::vector<int>{5});
    EXPECT_EQ(workflow->ErrorCode(), ProfileError::None);
    EXPECT_TRUE(mApp.Storage().HasStoredAsset("3101"));
    EXPECT_FALSE(mApp.Storage().HasStoredAsset("3102"));
    EXPECT_TRUE(mApp.Sent().empty());
    // The event may come after the final state, so up to 10 more frames are run. Other events may
    // be recorded as well; only the presence of this one counts.
    ASSERT_TRUE(mApp.RunUntil(
        [&] {
            return std::find(probe->mSeen.begin(), probe->mSeen.end(),
                             EventManager::EventTypeEnum::UpdateMediaItemsFromUserSession) !=
                   probe->mSeen.end();
        },
        10));
}

TEST_F(UserProfileWorkflowsTest, TheOfflineRunOnASessionNeverFetchedSucceedsAndRegistersNothing) {
    // Taken before the run and compared afterwards, so the test does not depend on the registry
    // being empty at the start.
    const int32_t before = mApp.Storage().GetNumStoredAssets();
    Run run;
    auto workflow = Begin(Type::OfflineUserProfile, run);
    mApp.Frames(6);
    EXPECT_EQ(run.mFinals, std::vector<Final>{Final::SuccessfulEndOfWorkflow});
    EXPECT_EQ(mApp.Storage().GetNumStoredAssets(), before);
    // 42 is not a defined error, so the setter is expected to leave the earlier value, None, in
    // place.
    workflow->SetErrorCode(static_cast<ProfileError>(42));
    EXPECT_EQ(workflow->ErrorCode(), ProfileError::None) << "an undefined value is ignored";
}

}  // namespace
}  // namespace kelv
