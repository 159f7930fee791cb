// The workflows end to end against the stand-in server over HTTPS on 127.0.0.1, through the real
// HTTP client: sign in, fetch the profile, display a picture and a playbook's assets into the
// registry, search the playbook models, then the offline variants from what was stored.

#include "server/ImageWorkflow.h"
#include "server/NetworkLoginWorkflow.h"
#include "server/OfflinePlaybookWorkflow.h"
#include "server/PlaybookModelWorkflow.h"
#include "server/UserProfileWorkflow.h"
#include "tests/server/WorkflowTestSupport.h"
#include "tools/devserver/DevServerLauncher.h"

#include <any>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kelv {
namespace {

using namespace std::chrono_literals;
using namespace kelv::testing;
using Type = WorkflowSequence::SequenceType;
using Final = WorkflowSequence::FinalStateEnum;
using SeqError = WorkflowSequence::SequenceError;
using Outcome = DownloadWorkflowRecorder::FinalState;
using Stats = DownloadWorkflowRecorder::DownloadStats;
using Clock = std::chrono::steady_clock;

const std::string kBinary = KELV_BINARY_DIR;
const std::string kSource = KELV_SOURCE_DIR;
constexpr const char* kUser = "coach@example.com";
constexpr const char* kPassword = "kelv-demo-2024";

// A file that can't be opened gives an empty string instead of an error. The substr(1, 3) in the
// picture check then throws std::out_of_range, so a missing picture still fails the test.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One server runs for the whole suite, and a rules file changes its behaviour for single tests.
// Each test builds its own client app against it; the helpers create a workflow, configure it and
// run frames until its final callback has come.
class WorkflowIntegrationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sWork = kBinary + "/tests/server/workflow-integration";
        std::filesystem::create_directories(sWork);
        sCertificates = kBinary + "/devcert";
        ASSERT_TRUE(DevServerLauncher::MakeCertificate(kSource + "/scripts/make-dev-cert", sCertificates));
        sControl = sWork + "/rules.txt";
        // Rules left over from an earlier run would already apply to the first test.
        std::filesystem::remove(sControl);
        DevServerLauncher::Options options;
        options.mExecutable = kBinary + "/tools/devserver/devserver";
        options.mFixtures = kSource + "/tools/devserver/fixtures";
        options.mCertFile = sCertificates + "/devserver.crt";
        options.mKeyFile = sCertificates + "/devserver.key";
        options.mControlFile = sControl;
        options.mLogFile = sWork + "/devserver.log";
        sServer = new DevServerLauncher();
        std::string error;
        ASSERT_TRUE(sServer->Start(options, error)) << error;
    }
    static void TearDownTestSuite() {
        delete sServer;
        sServer = nullptr;
    }
    // Emptying the rules after each test keeps a forced status, such as the 401 in the last test,
    // from reaching whichever test runs next.
    void TearDown() override { SetRules({}); }

    static CommsApp::Options AppOptions() {
        CommsApp::Options options;
        // The port is asked from the launcher, so this can be called only while the suite's server
        // object exists.
        options.mHost = "127.0.0.1:" + std::to_string(sServer->Port());
        options.mCaFile = sCertificates + "/devserver.crt";
        options.mFakeTransport = false;
        options.mConnectTimeoutSeconds = 5;
        options.mResponseTimeoutSeconds = 10;
        return options;
    }
    static void SetRules(const std::vector<std::string>& rules) {
        // The rules go to a second file that is renamed over the real one, so the server finds the
        // old rules or the new ones, not a half-written set. The inner block closes the stream,
        // and so flushes it, before the rename.
        const std::string temporary = sControl + ".new";
        {
            std::ofstream out(temporary, std::ios::trunc);
            for (const std::string& rule : rules) out << rule << '\n';
        }
        std::filesystem::rename(temporary, sControl);
        std::this_thread::sleep_for(150ms);  // the server reads the file again when it changes
    }

    // Frames in real time until `done`, or the limit.
    static bool RunUntil(WorkflowApp& app, const std::function<bool()>& done,
                         std::chrono::milliseconds limit = 20s) {
        // The limit is real time, while the engine is told 1/60 s per frame although the loop
        // sleeps for only about 2 ms. Engine time can therefore run ahead, and a limit counted in
        // frames would say little about how long the network had to answer.
        const auto deadline = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() > deadline) return false;
            app.Frames(1, 1.f / 60.f);
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    // Creates, starts and runs one workflow to its final status, then destroys it in a later frame.
    template <class Family, class Configure, class Hook>
    static std::optional<Final> Run(WorkflowApp& app, Type type, Configure configure, Hook hook) {
        // The callback set by the hook writes to the local `final` by reference, so the workflow
        // has to be destroyed before this returns. The hook is in place before Start, so no result
        // is missed. An empty result means that the workflow wasn't created or didn't finish
        // within the limit.
        auto workflow = app.Create<Family>(type);
        if (!workflow) return std::nullopt;
        std::optional<Final> final;
        configure(*workflow);
        hook(*workflow, final);
        workflow->Start();
        // ASSERT can't be used in a function that returns a value; with EXPECT, a workflow that
        // timed out is also still destroyed below.
        EXPECT_TRUE(RunUntil(app, [&] { return final.has_value(); })) << VEnum::GetName(type);
        app.Frames(1, 1.f / 60.f);
        app.Destroy(workflow);
        return final;
    }
    // The families whose final-status callback takes (final, message, flag, user data).
    template <class Family, class Configure>
    static std::optional<Final> RunSimple(WorkflowApp& app, Type type, Configure configure) {
        return Run<Family>(app, type, configure, [](Family& workflow, std::optional<Final>& final) {
            // A family may name its setter either way. The choice is made at compile time by
            // whether the first call is valid, and the other branch isn't instantiated.
            if constexpr (requires { workflow.SetWorkflowFinalStatusCallback(nullptr); }) {
                workflow.SetWorkflowFinalStatusCallback(
                    [&final](Final state, const std::string&, bool, const std::any&) { final = state; });
            } else {
                workflow.SetFinalStatusCallback(
                    [&final](Final state, const std::string&, bool, const std::any&) { final = state; });
            }
        });
    }
    static std::optional<Final> ShowPicture(WorkflowApp& app, Type type, const std::string& id,
                                            Outcome* outcome = nullptr) {
        // The image callback has an extra statistics argument, so RunSimple doesn't fit. The
        // asset's outcome is read inside the callback, because Run lets go of the workflow before
        // the caller gets control back.
        return Run<ImageWorkflow>(
            app, type, [&](ImageWorkflow& workflow) { workflow.SetWorfklowAssetID(id); },
            [outcome](ImageWorkflow& workflow, std::optional<Final>& final) {
                workflow.SetFinalStatusCallback([&final, &workflow, outcome](Final state, const Stats&,
                                                                             const std::string&, bool,
                                                                             const std::any&) {
                    final = state;
                    if (outcome) *outcome = workflow.GetWorkflowAssetFinalStates();
                });
            });
    }
    static std::optional<Final> SignIn(WorkflowApp& app) {
        // The online flag is set before the workflow runs, the signed-in flag only from its
        // result. An empty `final` compares unequal to the success value, so a timeout counts as
        // not signed in.
        app.User().SetWorkingOnline(true);
        const std::optional<Final> final = RunSimple<LoginWorkflow>(
            app, Type::NetworkLogin,
            [](LoginWorkflow& workflow) { workflow.SetCredentials(kUser, kPassword); });
        app.User().SetLoggedIn(final == Final::SuccessfulEndOfWorkflow);
        return final;
    }

    static inline std::string sWork, sCertificates, sControl;
    static inline DevServerLauncher* sServer = nullptr;
};

TEST_F(WorkflowIntegrationTest, ACoachSignsInFetchesTheProfileShowsMediaAndThenWorksOffline) {
    // The steps build on each other: the offline part relies on the session, the picture and the
    // playbook files stored by the online part. The false keeps the app from signing in by itself,
    // so that the login workflow does it.
    WorkflowApp app(AppOptions(), false);

    // Online: sign in, as the sign-in screen does it, remembering the credentials.
    ASSERT_EQ(SignIn(app), Final::SuccessfulEndOfWorkflow);
    UserSession& current = *app.User().GetCurrentSession();
    EXPECT_EQ(current.GetUserID(), "1001");
    EXPECT_EQ(current.GetConfigurationPackage().mClubName, "KELV Demo FC");
    app.User().SetRememberMeUsername(kUser);
    app.User().SetRememberMePassword(kPassword);

    // The profile, teams and plans, then saved as the main screen does after a network run.
    ASSERT_EQ(RunSimple<UserProfileWorkflow>(app, Type::NetworkUserProfile, [](UserProfileWorkflow&) {}),
              Final::SuccessfulEndOfWorkflow);
    ASSERT_NE(current.GetTeam(std::string("2001")), nullptr);
    const auto* plan = current.GetPracticePlan(std::string("4001"));
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->mPracticePlanAssets.size(), 11u);
    // This asks only for the registry entry. Whether the file is there too is checked for 3101,
    // 3102 and 3105 after they have been displayed.
    for (const char* id : {"3101", "3102", "3103", "3105", "3106", "3107"}) {
        EXPECT_TRUE(app.Storage().HasStoredAsset(id)) << id;
    }
    app.User().SetSavedSessionFromCurrentSession();
    app.User().SaveSavedSessionToStorage();

    // A picture, stored plain.
    Outcome pictureOutcome = Outcome::None;
    ASSERT_EQ(ShowPicture(app, Type::NetworkDisplayImage, "3105", &pictureOutcome),
              Final::SuccessfulEndOfWorkflow);
    EXPECT_EQ(pictureOutcome, Outcome::Successful);
    EXPECT_TRUE(app.IsAvailable("3105"));
    // A PNG file starts with the byte 0x89 followed by the letters PNG, so finding them at offset
    // 1 on disk shows that the picture was stored without encryption.
    EXPECT_EQ(ReadFile(app.App().DataPath() + "/3105.png").substr(1, 3), "PNG");

    // A playbook's four assets.
    std::vector<Outcome> outcomes(4, Outcome::None);
    const auto playbookFinal = Run<PlaybookWorkflow>(
        app, Type::NetworkDisplayPlaybook,
        [](PlaybookWorkflow& workflow) { workflow.SetWorkflowAssetsIDs("3010", "3011", "3101", "3102"); },
        [&outcomes](PlaybookWorkflow& workflow, std::optional<Final>& final) {
            workflow.SetWorkflowFinalStatusCallback(
                [&final, &workflow, &outcomes](Final state, const std::string&, bool, const std::any&) {
                    final = state;
                    workflow.GetWorkflowAssetFinalStates(outcomes[0], outcomes[1], outcomes[2], outcomes[3]);
                });
        });
    ASSERT_EQ(playbookFinal, Final::SuccessfulEndOfWorkflow);
    EXPECT_EQ(outcomes, std::vector<Outcome>(4, Outcome::Successful));
    for (const char* id : {"3010", "3011", "3101", "3102"}) EXPECT_TRUE(app.IsAvailable(id)) << id;

    // The playbook models: the server knows "SoccerBall", whose file name names no built-in model.
    Stats searches, downloads;
    const auto modelsFinal = Run<PlaybookModelWorkflow>(
        app, Type::NetworkPlaybookModel,
        [](PlaybookModelWorkflow& workflow) {
            const std::vector<std::string> names{"SoccerBall"};
            workflow.SetModelFileBaseNameList(&names);
        },
        [&](PlaybookModelWorkflow& workflow, std::optional<Final>& final) {
            workflow.SetFinalStatusCallback(
                [&](Final state, const Stats& s, const Stats& d, const std::string&, bool, const std::any&) {
                    final = state;
                    searches = s;
                    downloads = d;
                });
        });
    ASSERT_EQ(modelsFinal, Final::SuccessfulEndOfWorkflow);
    // The two statistics count separate stages: the one name searched for was found, but its
    // download then counted as not found. That doesn't fail the workflow, and the entry 3201 stays
    // in the registry.
    EXPECT_EQ(searches.mNumSuccessfulDownloads, 1);
    EXPECT_EQ(downloads.mNumNotFoundDownloads, 1);
    EXPECT_TRUE(app.Storage().HasStoredAsset("3201"));

    // Offline, from what was stored: the caller copies the saved session in first.
    app.User().SetWorkingOnline(false);
    app.User().SetCurrentSessionFromSavedSession();
    EXPECT_EQ(
        RunSimple<LoginWorkflow>(app, Type::OfflineLogin,
                                 [](LoginWorkflow& workflow) { workflow.SetCredentials(kUser, kPassword); }),
        Final::SuccessfulEndOfWorkflow);
    // With the same user and the same saved session, only the password differs, so the offline
    // sign-in has to check it and not just find a session.
    EXPECT_EQ(
        RunSimple<LoginWorkflow>(app, Type::OfflineLogin,
                                 [](LoginWorkflow& workflow) { workflow.SetCredentials(kUser, "wrong"); }),
        Final::UnableToCompleteWorkflow);
    EXPECT_EQ(RunSimple<UserProfileWorkflow>(app, Type::OfflineUserProfile, [](UserProfileWorkflow&) {}),
              Final::SuccessfulEndOfWorkflow);
    EXPECT_EQ(ShowPicture(app, Type::OfflineDisplayImage, "3105"), Final::SuccessfulEndOfWorkflow);
    bool hasAll = false;
    const auto offlinePlaybook = Run<PlaybookWorkflow>(
        app, Type::OfflineDisplayPlaybook,
        [](PlaybookWorkflow& workflow) { workflow.SetWorkflowAssetsIDs("3010", "3011", "3101", "3102"); },
        [&hasAll](PlaybookWorkflow& workflow, std::optional<Final>& final) {
            workflow.SetWorkflowFinalStatusCallback(
                [&final, &workflow, &hasAll](Final state, const std::string&, bool, const std::any&) {
                    final = state;
                    // HasAllAssets is reached through the offline class. If the workflow were of
                    // another class, the reference cast would throw std::bad_cast before hasAll is
                    // set, and the last check would fail.
                    hasAll = dynamic_cast<OfflinePlaybookWorkflow&>(workflow).HasAllAssets();
                });
        });
    EXPECT_EQ(offlinePlaybook, Final::SuccessfulEndOfWorkflow);
    EXPECT_TRUE(hasAll);
}

TEST_F(WorkflowIntegrationTest, AFileTheServerRefusesForTheTokenEndsThePictureAsNotSignedIn) {
    WorkflowApp app(AppOptions(), false);
    ASSERT_EQ(SignIn(app), Final::SuccessfulEndOfWorkflow);
    // Set after signing in and limited to GET requests under /files/, the rule leaves the other
    // requests alone, so the 401 meets the picture's file. It has to surface as UserNotLoggedIn,
    // not as a general failure.
    SetRules({"GET /files/* status=401"});
    EXPECT_EQ(ShowPicture(app, Type::NetworkDisplayImage, "3105"), Final::UserNotLoggedIn);
    EXPECT_FALSE(app.IsAvailable("3105"));
}

}  // namespace
}  // namespace kelv
