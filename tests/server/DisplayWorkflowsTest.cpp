// The asset display workflows (playbook, technique, picture; network and offline) driven frame by
// frame through the engine, the real download queue and registry, and the fake transport.

#include "server/NetworkImageWorkflow.h"
#include "server/NetworkPlaybookWorkflow.h"
#include "server/NetworkTechniqueWorkflow.h"
#include "server/OfflineImageWorkflow.h"
#include "server/OfflinePlaybookWorkflow.h"
#include "server/OfflineTechniqueWorkflow.h"
#include "tests/server/WorkflowTestSupport.h"

#include <any>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelv {
namespace {

using namespace kelv::testing;
using Type = WorkflowSequence::SequenceType;
using Final = WorkflowSequence::FinalStateEnum;
using SeqError = WorkflowSequence::SequenceError;
using Outcome = DownloadWorkflowRecorder::FinalState;
using Stats = DownloadWorkflowRecorder::DownloadStats;
using Format = StoredAsset::FileFormatEnum;
using DS = DownloadManager::DownloadStatus;
using Asset = ScriptedServer::AssetFile;

// Each constant can serve both sides: its identifier and file name put the asset on the device
// through StoreFile, and the whole record scripts the server's replies. The version of the sport
// is repeated as plain text in the test of an outdated asset, so the two have to be changed
// together.
const Asset kSport{"3010", "sport", "sport-soccer.3pg", "Soccer", "20240301090000"};
const Asset kConfiguration{"3011", "sportconfiguration", "configuration-soccer.3pc", "Soccer configuration",
                           "20240301090000"};
const Asset kPlaybook{"3101", "playbook", "triangle.3px", "Triangle passing", "20240310120000"};
const Asset kNarration{"3102", "audio", "triangle.mp3", "Triangle narration", "20240310120000"};
const Asset kPicture{"3105", "image", "grid.png", "Passing grid", "20240310120000"};

// What a workflow's callbacks reported, with the pass (counted from Start) of each final status.
struct Calls {
    // A list, not a single value, so that a second final call would be seen. Note adds to it and
    // to mFinalPasses together, which keeps their positions in step.
    std::vector<Final> mFinals;
    std::vector<int> mFinalPasses;
    // Filled through Watch only; the playbook's final callback carries no statistics, so after
    // WatchPlaybook this stays at its default.
    Stats mFinalStats;
    int mUpdates = 0;
    std::vector<std::string> mDebug;
    std::optional<int> mUserData;
    bool mFlagsAsPromised = true;  // empty message, no display flag, every call

    // The pointer form of any_cast gives null for another type instead of throwing, so a lost or
    // changed payload shows as an empty mUserData. mFlagsAsPromised can only go from true to
    // false: one call that breaks the promise is not covered up by later good ones.
    void Note(Final final, const std::string& message, bool show, const std::any& userData, int pass) {
        mFinals.push_back(final);
        mFinalPasses.push_back(pass);
        if (const int* value = std::any_cast<int>(&userData)) mUserData = *value;
        mFlagsAsPromised = mFlagsAsPromised && message.empty() && !show;
    }
};

// Each test gets its own fixture and with it a new mApp. Within a test that loops over cases mApp
// is shared: an asset stored for one case is still there for the next unless the loop makes it
// unavailable, and workflows are destroyed case by case.
class DisplayWorkflowsTest : public ::testing::Test {
protected:
    // The current frame counts as one: with a start at frame 10, a callback in frame 10 is pass 1
    // and one in frame 13 is pass 4. MarkStart has to be called right after Start and before any
    // frame runs, otherwise the pass numbers are off.
    int PassSinceStart() const { return mApp.Frame() - mStartFrame + 1; }
    void MarkStart() { mStartFrame = mApp.Frame(); }

    // Serves the picture and technique workflows, whose callbacks have the same shape. The number
    // 7 is the user data given along with the final callback, to be handed back with it. The
    // lambdas keep a reference to calls, and the final one also uses the fixture, so calls has to
    // live for as long as frames can still run the workflow.
    template <class T>
    void Watch(const std::shared_ptr<T>& workflow, Calls& calls) {
        workflow->SetFinalStatusCallback(
            [this, &calls](Final final, const Stats& stats, const std::string& message, bool show,
                           const std::any& userData) {
                calls.mFinalStats = stats;
                calls.Note(final, message, show, userData, PassSinceStart());
            },
            7);
        // The first parameter is auto, so the same lambda fits whatever error type the workflow at
        // hand uses.
        workflow->SetUpdateStatusCallback(
            [&calls](auto, const Stats&, const std::string& message, bool show, const std::any&) {
                ++calls.mUpdates;
                calls.mFlagsAsPromised = calls.mFlagsAsPromised && message.empty() && !show;
            });
        workflow->SetDebugStatusCallback(
            [&calls](const std::string& text, Final) { calls.mDebug.push_back(text); });
    }
    // A variant for the playbook, whose callbacks have other names and pass no statistics. Its
    // updates are only counted; mFlagsAsPromised is judged by the final call alone.
    void WatchPlaybook(const std::shared_ptr<PlaybookWorkflow>& workflow, Calls& calls) {
        workflow->SetWorkflowFinalStatusCallback(
            [this, &calls](Final final, const std::string& message, bool show, const std::any& userData) {
                calls.Note(final, message, show, userData, PassSinceStart());
            },
            7);
        workflow->SetWorkflowUpdateStatusCallback([&calls](PlaybookWorkflow::ErrorsEnum, const std::string&,
                                                           bool, const std::any&) { ++calls.mUpdates; });
    }
    // The order is sport, configuration, playbook, narration, as in SetWorkflowAssetsIDs; the
    // tests rely on it when they index 2 for the playbook and 3 for the narration. Starting from
    // None means a state the workflow leaves unwritten is visible.
    static std::vector<Outcome> Outcomes(const PlaybookWorkflow& workflow) {
        std::vector<Outcome> out(4, Outcome::None);
        workflow.GetWorkflowAssetFinalStates(out[0], out[1], out[2], out[3]);
        return out;
    }
    // Here the order is technique, narration, configuration, so an index does not mean the same as
    // for a playbook.
    static std::vector<Outcome> Outcomes(const TechniqueWorkflow& workflow) {
        std::vector<Outcome> out(3, Outcome::None);
        workflow.GetWorkflowAssetFinalStates(out[0], out[1], out[2]);
        return out;
    }
    void StorePlaybookAssets() {
        mApp.StoreFile(kSport.mID, Format::Game, kSport.mFileName);
        mApp.StoreFile(kConfiguration.mID, Format::GameConfiguration, kConfiguration.mFileName);
        mApp.StoreFile(kPlaybook.mID, Format::Playbook, kPlaybook.mFileName);
        mApp.StoreFile(kNarration.mID, Format::Audio, kNarration.mFileName);
    }
    // Another caller's request in the same queue, whose reply never comes.
    void QueueOtherCaller(std::optional<DS>& outcome) {
        // A failing ASSERT leaves only this helper, not the test that called it. The callback
        // writes to outcome whenever the request ends, so that variable has to outlive the
        // request.
        int32_t ignored = 0;
        ASSERT_EQ(mApp.Downloads().AddDownloadRequestUsingAssetID(
                      "other-caller",
                      [&outcome](DS status, const auto&, const std::any&) { outcome = status; }, {}, ignored),
                  DownloadManager::ListStatus::Success);
    }

    WorkflowApp mApp;
    int mStartFrame = 0;
};

// =============================================================================================
// Playbook
// =============================================================================================

TEST_F(DisplayWorkflowsTest, APlaybookWhoseAssetsAreStoredAndCurrentEndsAtTheFourthPassWithoutARequest) {
    StorePlaybookAssets();
    auto workflow = mApp.Create<PlaybookWorkflow>(Type::NetworkDisplayPlaybook);
    ASSERT_NE(workflow, nullptr);
    Calls calls;
    WatchPlaybook(workflow, calls);
    workflow->SetWorkflowAssetsIDs(kSport.mID, kConfiguration.mID, kPlaybook.mID, kNarration.mID);
    ASSERT_EQ(workflow->Start(), SeqError::None);
    MarkStart();

    mApp.Frames(6);
    EXPECT_EQ(calls.mFinals, std::vector<Final>{Final::SuccessfulEndOfWorkflow});
    EXPECT_EQ(calls.mFinalPasses, std::vector<int>{4});
    EXPECT_EQ(calls.mUserData, 7) << "the user data comes back unchanged";
    EXPECT_TRUE(calls.mFlagsAsPromised);
    EXPECT_EQ(Outcomes(*workflow), std::vector<Outcome>(4, Outcome::Successful));
    EXPECT_TRUE(mApp.Sent().empty());
    for (const Asset* asset : {&kSport, &kConfiguration, &kPlaybook, &kNarration}) {
        EXPECT_TRUE(mApp.IsReserved(asset->mID)) << asset->mID << " is kept for the scene";
    }
}

TEST_F(DisplayWorkflowsTest, APlaybookFetchesWhatIsMissingOrOutdatedAndEndsWhateverTheOutcomes) {
    // The sport is stored, but the server has a newer version; the configuration's file is gone at
    // the server; the playbook is not stored; there is no narration.
    mApp.StoreFile(kSport.mID, Format::Game, kSport.mFileName, "20240101000000", "20240301090000");
    mApp.Server().Asset(kSport, "new sport");
    // This 404 becomes UnknownError below, not NotFound. The workflow still reports a successful
    // end: that status says the run came to its end, not that the files are there, so a caller has
    // to look at the outcomes as well.
    mApp.Server().Asset(kConfiguration, "", 404);
    mApp.Server().Asset(kPlaybook, "the playbook");

    auto workflow = mApp.Create<PlaybookWorkflow>(Type::NetworkDisplayPlaybook);
    Calls calls;
    WatchPlaybook(workflow, calls);
    // The narration is blank, which counts as not asked for: its outcome is Successful and no
    // request goes out for it.
    workflow->SetWorkflowAssetsIDs(kSport.mID, kConfiguration.mID, kPlaybook.mID, "  ");
    ASSERT_EQ(workflow->Start(), SeqError::None);
    // Downloads take a number of frames that depends on queue and transport, so this runs until
    // the final call and checks no pass number.
    ASSERT_TRUE(mApp.RunUntil([&] { return !calls.mFinals.empty(); }));

    EXPECT_EQ(calls.mFinals, std::vector<Final>{Final::SuccessfulEndOfWorkflow});
    EXPECT_EQ(Outcomes(*workflow), (std::vector<Outcome>{Outcome::Successful, Outcome::UnknownError,
                                                         Outcome::Successful, Outcome::Successful}));
    EXPECT_EQ(mApp.Sent("/files/" + kSport.mID + "/").size(), 1u) << "the outdated sport is fetched again";
    EXPECT_EQ(mApp.Storage().GetAssetFromID(kSport.mID)->GetVersion(), "20240301090000");
    EXPECT_TRUE(mApp.IsAvailable(kPlaybook.mID));
    EXPECT_FALSE(mApp.IsAvailable(kConfiguration.mID));
    EXPECT_TRUE(mApp.Sent("/assets/" + kNarration.mID).empty());
    EXPECT_GE(calls.mUpdates, 1);
}

TEST_F(DisplayWorkflowsTest, APlaybookWithoutSportIdentifierIsRefusedAndNeverCallsBack) {
    auto workflow = mApp.Create<PlaybookWorkflow>(Type::NetworkDisplayPlaybook);
    Calls calls;
    WatchPlaybook(workflow, calls);
    workflow->SetWorkflowAssetsIDs(" ", kConfiguration.mID, kPlaybook.mID, "");
    EXPECT_EQ(workflow->Start(), SeqError::IncompleteConfiguration);
    // Twice the four passes a complete run takes, to show that a refused Start leaves the workflow
    // still: no final call, no update, and the step stays at Start.
    mApp.Frames(8);
    EXPECT_TRUE(calls.mFinals.empty());
    EXPECT_EQ(calls.mUpdates, 0);
    EXPECT_EQ(workflow->GetCurrentStep(), PlaybookWorkflow::StepsEnum::Start);
    std::string sport = "x", configuration, playbook, audio;
    workflow->GetWorfklowAssetsIDs(sport, configuration, playbook, audio);
    EXPECT_EQ(sport, "") << "a blank identifier is kept as empty";
}

TEST_F(DisplayWorkflowsTest, ARefusedTokenCancelsTheWholeQueueAndEndsThePlaybookAsNotSignedIn) {
    mApp.StoreFile(kSport.mID, Format::Game, kSport.mFileName);
    mApp.StoreFile(kConfiguration.mID, Format::GameConfiguration, kConfiguration.mFileName);
    mApp.Server().Asset(kPlaybook, "", 401);
    std::optional<DS> other;
    QueueOtherCaller(other);

    auto workflow = mApp.Create<PlaybookWorkflow>(Type::NetworkDisplayPlaybook);
    Calls calls;
    WatchPlaybook(workflow, calls);
    workflow->SetWorkflowAssetsIDs(kSport.mID, kConfiguration.mID, kPlaybook.mID, "");
    ASSERT_EQ(workflow->Start(), SeqError::None);
    // Waits for both, because the final call and the notice to the other caller need not come in
    // the same frame.
    ASSERT_TRUE(mApp.RunUntil([&] { return !calls.mFinals.empty() && other.has_value(); }));

    EXPECT_EQ(calls.mFinals, std::vector<Final>{Final::UserNotLoggedIn});
    EXPECT_EQ(other, DS::Cancelled) << "every request of the queue is cancelled, and told so";
}

TEST_F(DisplayWorkflowsTest, AfterItsOwnCancelThePlaybookWaitsToBeDestroyed) {
    StorePlaybookAssets();
    mApp.Storage().SetAssetIDAvailable(kPlaybook.mID, false);  // its location request never answers
    auto workflow = mApp.Create<PlaybookWorkflow>(Type::NetworkDisplayPlaybook);
    Calls calls;
    WatchPlaybook(workflow, calls);
    workflow->SetWorkflowAssetsIDs(kSport.mID, kConfiguration.mID, kPlaybook.mID, kNarration.mID);
    ASSERT_EQ(workflow->Start(), SeqError::None);
    // Three passes suffice to send the location request, which the next line makes sure of;
    // without it the cancel would not hit a pending download.
    mApp.Frames(3);
    ASSERT_EQ(mApp.Sent("/assets/" + kPlaybook.mID).size(), 1u);

    EXPECT_EQ(workflow->Cancel(), SeqError::None);
    // Three times the passes of a complete run, and still no final call: after its own Cancel the
    // playbook stays in the verifying and downloading step with the outcome None. Whoever cancels
    // it must not wait for a callback but destroy it through the manager.
    mApp.Frames(12);
    EXPECT_TRUE(calls.mFinals.empty());
    EXPECT_EQ(workflow->GetCurrentStep(), PlaybookWorkflow::StepsEnum::VerifyingAndDownloadingAssets);
    EXPECT_EQ(Outcomes(*workflow)[2], Outcome::None);
    EXPECT_EQ(mApp.Workflows().DestroyWorkflow(workflow), WorkflowManager::WorkflowError::Success);
    mApp.Frames(4);
    EXPECT_TRUE(calls.mFinals.empty()) << "a destroyed workflow never calls back";
}

TEST_F(DisplayWorkflowsTest, APlaybookWhoseRequestAnotherCallerCancelledStillEnds) {
    StorePlaybookAssets();
    mApp.Storage().SetAssetIDAvailable(kPlaybook.mID, false);
    auto workflow = mApp.Create<PlaybookWorkflow>(Type::NetworkDisplayPlaybook);
    Calls calls;
    WatchPlaybook(workflow, calls);
    workflow->SetWorkflowAssetsIDs(kSport.mID, kConfiguration.mID, kPlaybook.mID, kNarration.mID);
    ASSERT_EQ(workflow->Start(), SeqError::None);
    mApp.Frames(3);

    // CancelAll goes straight to the queue and not through the workflow's own Cancel. The playbook
    // asset then gets Cancelled as its outcome and the workflow can go on, so here the final call
    // does come.
    mApp.Downloads().CancelAll();  // as a scene leaving with its own workflow would
    ASSERT_TRUE(mApp.RunUntil([&] { return !calls.mFinals.empty(); }, 20));
    EXPECT_EQ(calls.mFinals, std::vector<Final>{Final::SuccessfulEndOfWorkflow});
    EXPECT_EQ(Outcomes(*workflow)[2], Outcome::Cancelled);
}

// =============================================================================================
// Offline playbook
// =============================================================================================

TEST_F(DisplayWorkflowsTest, TheOfflinePlaybookReportsWhatIsStoredAndEndsSuccessfully) {
    struct Case {
        const char* mName;
        bool mStoreNarration;
        std::string mNarrationID;
        bool mHasAll;
        Outcome mNarration;
    };
    // A narration that was asked for but is missing makes HasAllAssets false and gives NotFound;
    // one that was not asked for counts as present. The final status is the same in all three
    // rows, so it does not tell them apart.
    const Case cases[] = {
        {"everything stored", true, kNarration.mID, true, Outcome::Successful},
        {"narration missing", false, kNarration.mID, false, Outcome::NotFound},
        {"no narration", false, "", true, Outcome::Successful},
    };
    mApp.StoreFile(kSport.mID, Format::Game, kSport.mFileName);
    mApp.StoreFile(kConfiguration.mID, Format::GameConfiguration, kConfiguration.mFileName);
    mApp.StoreFile(kPlaybook.mID, Format::Playbook, kPlaybook.mFileName);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        if (c.mStoreNarration) {
            mApp.StoreFile(kNarration.mID, Format::Audio, kNarration.mFileName);
        } else {
            // The first case stored the narration and mApp is shared, so it has to be marked as
            // unavailable again for the cases after it.
            mApp.Storage().SetAssetIDAvailable(kNarration.mID, false);
        }
        auto workflow = mApp.Create<OfflinePlaybookWorkflow>(Type::OfflineDisplayPlaybook);
        ASSERT_NE(workflow, nullptr);
        Calls calls;
        WatchPlaybook(workflow, calls);
        workflow->SetWorkflowAssetsIDs(kSport.mID, kConfiguration.mID, kPlaybook.mID, c.mNarrationID);
        ASSERT_EQ(workflow->Start(), SeqError::None);
        MarkStart();
        mApp.Frames(5);
        EXPECT_EQ(calls.mFinals, std::vector<Final>{Final::SuccessfulEndOfWorkflow});
        EXPECT_EQ(calls.mFinalPasses, std::vector<int>{4});
        EXPECT_EQ(calls.mUpdates, 2);
        EXPECT_EQ(workflow->HasAllAssets(), c.mHasAll);
        EXPECT_EQ(Outcomes(*workflow)[3], c.mNarration);
        EXPECT_TRUE(mApp.IsReserved(kPlaybook.mID));
        // Ends the case before calls goes out of scope, as the callbacks hold a reference to it.
        mApp.Destroy(workflow);
    }
    EXPECT_TRUE(mApp.Sent().empty());
}

TEST_F(DisplayWorkflowsTest, TheOfflinePlaybookWithoutPlaybookIdentifierEndsAtTheNextPassUndetermined) {
    auto workflow = mApp.Create<OfflinePlaybookWorkflow>(Type::OfflineDisplayPlaybook);
    Calls calls;
    WatchPlaybook(workflow, calls);
    workflow->SetWorkflowAssetsIDs(kSport.mID, kConfiguration.mID, "", "");
    // Unlike the network playbook without a sport, which stays silent, this one refuses to start
    // and still makes its final call, in the first pass. A caller that handles the return value of
    // Start has to expect the callback too.
    EXPECT_EQ(workflow->Start(), SeqError::IncompleteConfiguration);
    MarkStart();
    mApp.Frames(3);
    EXPECT_EQ(calls.mFinals, std::vector<Final>{Final::NotDetermined});
    EXPECT_EQ(calls.mFinalPasses, std::vector<int>{1});
}

// =============================================================================================
// Picture
// =============================================================================================

TEST_F(DisplayWorkflowsTest, AStoredPictureEndsAtTheSixthPassAndReportsEveryStep) {
    mApp.StoreFile(kPicture.mID, Format::Image, kPicture.mFileName);
    auto workflow = mApp.Create<ImageWorkflow>(Type::NetworkDisplayImage);
    ASSERT_NE(workflow, nullptr);
    Calls calls;
    Watch(workflow, calls);
    workflow->SetWorfklowAssetID(kPicture.mID);
    ASSERT_EQ(workflow->Start(), SeqError::None);
    MarkStart();
    mApp.Frames(8);

    EXPECT_EQ(calls.mFinals, std::vector<Final>{Final::SuccessfulEndOfWorkflow});
    EXPECT_EQ(calls.mFinalPasses, std::vector<int>{6});
    // One message per step: six names for the six passes, with the final call in the last. The two
    // download steps are passed through even though there is nothing to fetch; a stored playbook
    // is done after four passes.
    EXPECT_EQ(calls.mDebug, (std::vector<std::string>{
                                "NetworkImageWorkflow.StepEnum.VerifyAssets",
                                "NetworkImageWorkflow.StepEnum.VerifyingAssets",
                                "NetworkImageWorkflow.StepEnum.DownloadAssets",
                                "NetworkImageWorkflow.StepEnum.DownloadingAssets",
                                "NetworkImageWorkflow.StepEnum.RequestEnd",
                                "NetworkImageWorkflow.StepEnum.End",
                            }));
    EXPECT_EQ(calls.mUpdates, 1);
    // A picture found on the device is not counted as a download, so the statistics stay at their
    // default although the outcome is Successful.
    EXPECT_EQ(calls.mFinalStats, Stats());
    EXPECT_EQ(workflow->GetWorkflowAssetFinalStates(), Outcome::Successful);
    EXPECT_TRUE(mApp.IsReserved(kPicture.mID));
    EXPECT_TRUE(mApp.Sent().empty());
}

TEST_F(DisplayWorkflowsTest, APictureIsFetchedAndStoredPlain) {
    mApp.Server().Asset(kPicture, "PNG bytes");
    auto workflow = mApp.Create<ImageWorkflow>(Type::NetworkDisplayImage);
    Calls calls;
    Watch(workflow, calls);
    workflow->SetWorfklowAssetID(kPicture.mID);
    ASSERT_EQ(workflow->Start(), SeqError::None);
    ASSERT_TRUE(mApp.RunUntil([&] { return !calls.mFinals.empty(); }));

    EXPECT_EQ(calls.mFinals, std::vector<Final>{Final::SuccessfulEndOfWorkflow});
    EXPECT_EQ(workflow->GetWorkflowAssetFinalStates(), Outcome::Successful);
    EXPECT_EQ(calls.mFinalStats.mNumSuccessfulDownloads, 1);
    EXPECT_TRUE(mApp.IsAvailable(kPicture.mID));
    // Looks for at least one message about waiting for the picture. How often it appears depends
    // on how long the download takes, so neither the number nor the position is checked.
    bool waited = false;
    for (const std::string& text : calls.mDebug) {
        waited =
            waited || text == "NetworkImageWorkflow.ReviewDownloads: mImageAssetFinalState not terminal.";
    }
    EXPECT_TRUE(waited);
}

TEST_F(DisplayWorkflowsTest, EachDownloadReplyGivesThePictureItsOutcome) {
    struct Case {
        DS mStatus;
        Outcome mOutcome;
        Final mFinal;
        // A pointer to member lets each row name the counter it expects to reach 1, read below
        // with the .* operator.
        int32_t Stats::*mCounter;
    };
    // Success and a file already on the device have the same result, as do failure and timeout.
    // Only NotLoggedIn changes the final status; the others end successfully and differ by outcome
    // and counter.
    const Case cases[] = {
        {DS::Success, Outcome::Successful, Final::SuccessfulEndOfWorkflow, &Stats::mNumSuccessfulDownloads},
        {DS::AssetAlreadyDownloaded, Outcome::Successful, Final::SuccessfulEndOfWorkflow,
         &Stats::mNumSuccessfulDownloads},
        {DS::AssetNotFoundAtServer, Outcome::NotFound, Final::SuccessfulEndOfWorkflow,
         &Stats::mNumNotFoundDownloads},
        {DS::Failure, Outcome::UnknownError, Final::SuccessfulEndOfWorkflow,
         &Stats::mNumUnknownErrorDownloads},
        {DS::Timeout, Outcome::UnknownError, Final::SuccessfulEndOfWorkflow,
         &Stats::mNumUnknownErrorDownloads},
        {DS::Cancelled, Outcome::Cancelled, Final::SuccessfulEndOfWorkflow, &Stats::mNumCancelledDownloads},
        // The queue-wide cancel that follows also reaches this request, which the test answered itself.
        {DS::NotLoggedIn, Outcome::Cancelled, Final::UserNotLoggedIn, &Stats::mNumCancelledDownloads},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(VEnum::GetName(c.mStatus));
        auto workflow = mApp.Create<NetworkImageWorkflow>(Type::NetworkDisplayImage);
        ASSERT_NE(workflow, nullptr);
        Calls calls;
        Watch(workflow, calls);
        workflow->SetWorfklowAssetID(kPicture.mID);  // no route: only the test answers
        ASSERT_EQ(workflow->Start(), SeqError::None);
        // Two passes before the reply and five after make seven, one more than a picture needs
        // when nothing holds it up.
        mApp.Frames(2);
        CommunicationPackages::AssetPackage package;
        package.mID = kPicture.mID;
        // The handler is called directly with the status, so each one can be tried without a
        // server or queue that has to produce it.
        workflow->OnImageDownloaded(c.mStatus, package, {});
        mApp.Frames(5);
        ASSERT_EQ(calls.mFinals.size(), 1u);
        EXPECT_EQ(calls.mFinals[0], c.mFinal);
        EXPECT_EQ(workflow->GetWorkflowAssetFinalStates(), c.mOutcome);
        if (c.mFinal == Final::SuccessfulEndOfWorkflow) EXPECT_EQ(calls.mFinalStats.*c.mCounter, 1);
        mApp.Destroy(workflow);
        // Lets the queue work off what the case left behind before the next one asks for the same
        // picture.
        mApp.Frames(2);
    }
}

TEST_F(DisplayWorkflowsTest, CancellingAPictureDownloadEndsAtTheSecondPassAndCancelsTheOtherCallersToo) {
    std::optional<DS> other;
    QueueOtherCaller(other);
    auto workflow = mApp.Create<ImageWorkflow>(Type::NetworkDisplayImage);
    Calls calls;
    Watch(workflow, calls);
    workflow->SetWorfklowAssetID(kPicture.mID);  // its location request never answers
    ASSERT_EQ(workflow->Start(), SeqError::None);
    mApp.Frames(5);
    ASSERT_EQ(workflow->GetCurrentStep(), ImageWorkflow::StepEnum::DownloadingAssets);

    EXPECT_EQ(workflow->Cancel(), SeqError::None);
    // Marked again, so passes count from the cancel and not from Start: the final call comes in
    // the second. A picture does report its own cancel, unlike the playbook, which stays silent.
    MarkStart();
    mApp.Frames(3);
    EXPECT_EQ(calls.mFinals, std::vector<Final>{Final::WorkflowCancelled});
    EXPECT_EQ(calls.mFinalPasses, std::vector<int>{2});
    Stats waiting;
    waiting.mNumInitialStateDownloads = 1;
    EXPECT_EQ(calls.mFinalStats, waiting) << "the statistics of the last ageing before the cancel";
    ASSERT_TRUE(mApp.RunUntil([&] { return other.has_value(); }, 10));
    EXPECT_EQ(other, DS::Cancelled);
}

TEST_F(DisplayWorkflowsTest, AReplyAfterThePictureWorkflowWasDestroyedChangesNothing) {
    mApp.Server().Asset(kPicture, "PNG bytes");
    auto workflow = mApp.Create<ImageWorkflow>(Type::NetworkDisplayImage);
    Calls calls;
    Watch(workflow, calls);
    workflow->SetWorfklowAssetID(kPicture.mID);
    ASSERT_EQ(workflow->Start(), SeqError::None);
    mApp.Frames(1);
    // A weak reference does not keep the workflow alive. Destroy takes it from the app and reset
    // drops the test's own reference; if the pending download callback still held one, expired
    // would be false twenty frames later.
    std::weak_ptr<ImageWorkflow> weak = workflow;
    mApp.Destroy(workflow);
    workflow.reset();
    mApp.Frames(20);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(calls.mFinals.empty());
}

TEST_F(DisplayWorkflowsTest, TheOfflinePictureIsFoundOnlyWhenStored) {
    mApp.StoreFile(kPicture.mID, Format::Image, kPicture.mFileName);
    // Both tuples need the same type to form one list, hence std::string around the second
    // identifier; a bare literal would make it a different type.
    for (const auto& [id, final, outcome] :
         {std::tuple{kPicture.mID, Final::SuccessfulEndOfWorkflow, Outcome::Successful},
          std::tuple{std::string("3999"), Final::WorkflowIncomplete, Outcome::NotFound}}) {
        SCOPED_TRACE(id);
        auto workflow = mApp.Create<ImageWorkflow>(Type::OfflineDisplayImage);
        ASSERT_NE(workflow, nullptr);
        Calls calls;
        Watch(workflow, calls);
        workflow->SetWorfklowAssetID(id);
        ASSERT_EQ(workflow->Start(), SeqError::None);
        MarkStart();
        mApp.Frames(5);
        // Unlike a network picture that the server does not have, which ends successfully with
        // NotFound, a missing offline picture changes the final status too.
        EXPECT_EQ(calls.mFinals, std::vector<Final>{final});
        EXPECT_EQ(calls.mFinalPasses, std::vector<int>{4});
        EXPECT_EQ(calls.mUpdates, 2);
        EXPECT_EQ(workflow->GetWorkflowAssetFinalStates(), outcome);
        EXPECT_EQ(calls.mFinalStats, Stats()) << "the offline member never ages its recorder";
        mApp.Destroy(workflow);
    }
    // The reservation outlasts the workflow: both were destroyed above, and the picture is still
    // kept.
    EXPECT_TRUE(mApp.IsReserved(kPicture.mID));
}

TEST_F(DisplayWorkflowsTest, AThrowingCallbackIsLoggedAndTheWorkflowStillCompletes) {
    LogCapture log;
    mApp.StoreFile(kPicture.mID, Format::Image, kPicture.mFileName);
    auto workflow = mApp.Create<ImageWorkflow>(Type::OfflineDisplayImage);
    workflow->SetWorfklowAssetID(kPicture.mID);
    workflow->SetUpdateStatusCallback([](ImageWorkflow::ErrorsEnum, const Stats&, const std::string&, bool,
                                         const std::any&) { throw std::runtime_error("update broke"); });
    workflow->SetFinalStatusCallback([](Final, const Stats&, const std::string&, bool, const std::any&) {
        throw std::runtime_error("final broke");
    });
    ASSERT_EQ(workflow->Start(), SeqError::None);
    mApp.Frames(5);
    // An exception from a callback must not stop the step that called it, or the workflow would
    // not get to its end. Both errors are caught and logged under the name ImageWorkflow, each
    // with its own text.
    EXPECT_TRUE(workflow->IsWorkflowCompleted());
    EXPECT_TRUE(log->Contains("ImageWorkflow.PerformUpdateStatusCallback: Callback error [update broke]"));
    EXPECT_TRUE(log->Contains("ImageWorkflow.PerformFinalStatusCallback: Callback error [final broke]"));
}

// =============================================================================================
// Technique
// =============================================================================================

TEST_F(DisplayWorkflowsTest, AKnownTechniqueIsTiedToItsBuiltInModelWithoutARequest) {
    // The technique is described but no file is stored for it, yet it is available afterwards: it
    // is tied to a model in the asset bundle, which the storage container below confirms.
    mApp.Describe("3103", Format::Technique, "SpinTurn.3tx");
    mApp.StoreFile(kConfiguration.mID, Format::GameConfiguration, kConfiguration.mFileName);
    auto workflow = mApp.Create<TechniqueWorkflow>(Type::NetworkDisplayTechnique);
    ASSERT_NE(workflow, nullptr);
    Calls calls;
    Watch(workflow, calls);
    workflow->SetWorfklowAssetsIDs("3103", "", kConfiguration.mID);
    ASSERT_EQ(workflow->Start(), SeqError::None);
    MarkStart();
    mApp.Frames(8);

    EXPECT_EQ(calls.mFinals, std::vector<Final>{Final::SuccessfulEndOfWorkflow});
    EXPECT_EQ(calls.mFinalPasses, std::vector<int>{6});
    // An empty narration gives NotNeeded here, while the playbook reports Successful for one that
    // was not asked for.
    EXPECT_EQ(Outcomes(*workflow),
              (std::vector<Outcome>{Outcome::Successful, Outcome::NotNeeded, Outcome::Successful}));
    EXPECT_TRUE(mApp.IsAvailable("3103"));
    EXPECT_EQ(mApp.Storage().GetAssetFromID("3103")->GetLocalStorageContainer(),
              StoredAsset::StorageContainerEnum::AssetBundle);
    EXPECT_TRUE(mApp.Sent().empty());
    EXPECT_EQ(calls.mDebug, (std::vector<std::string>{"StepEnum.VerifyAssets", "StepEnum.VerifyingAssets",
                                                      "StepEnum.DownloadAssets", "StepEnum.DownloadingAssets",
                                                      "StepEnum.RequestEnd", "StepEnum.End"}));
}

TEST_F(DisplayWorkflowsTest, AnUnknownTechniqueIsDescribedNeverDownloadedAndTiedToABuiltInOneWhenThereIsOne) {
    struct Case {
        Asset mTechnique;
        Outcome mOutcome;
    };
    // Two file names, one with a built-in counterpart and one without. The second still ends the
    // workflow successfully; only the outcome NotFound shows that no model was found for it.
    const Case cases[] = {
        {{"3120", "technique", "ChopTurn.3tx", "Chop turn", "20240310120000"}, Outcome::Successful},
        {{"3121", "technique", "first-touch.3tx", "First touch", "20240310120000"}, Outcome::NotFound},
    };
    const Asset narration{"3104", "audio", "first-touch.mp3", "First touch narration", "20240310120000"};
    // Scripted once, outside the loop: the first case fetches the narration, and it is already
    // stored when the second asks for it.
    mApp.Server().Asset(narration, "MP3 bytes");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mTechnique.mID);
        mApp.Server().Asset(c.mTechnique, "technique bytes");
        auto workflow = mApp.Create<TechniqueWorkflow>(Type::NetworkDisplayTechnique);
        Calls calls;
        Watch(workflow, calls);
        workflow->SetWorfklowAssetsIDs(c.mTechnique.mID, narration.mID, "");
        ASSERT_EQ(workflow->Start(), SeqError::None);
        ASSERT_TRUE(mApp.RunUntil([&] { return !calls.mFinals.empty(); }));
        EXPECT_EQ(calls.mFinals, std::vector<Final>{Final::SuccessfulEndOfWorkflow});
        EXPECT_EQ(Outcomes(*workflow),
                  (std::vector<Outcome>{c.mOutcome, Outcome::Successful, Outcome::NotNeeded}));
        EXPECT_TRUE(mApp.Sent("/files/" + c.mTechnique.mID + "/").empty()) << "techniques are never fetched";
        EXPECT_EQ(mApp.Sent("/assets/" + c.mTechnique.mID).size(), 1u);
        mApp.Destroy(workflow);
        mApp.Frames(2);
    }
}

TEST_F(DisplayWorkflowsTest, TheOfflineTechniqueIsIncompleteWhenAnAssetItAsksForIsMissing) {
    struct Case {
        const char* mName;
        std::string mTechnique, mAudio, mConfiguration;
        Final mFinal;
        std::vector<Outcome> mOutcomes;
    };
    mApp.StoreFile("3103", Format::Technique, "SpinTurn.3tx");
    mApp.StoreFile(kConfiguration.mID, Format::GameConfiguration, kConfiguration.mFileName);
    // An asset that was asked for and is missing makes the run incomplete even if the others are
    // there; an identifier left empty gives NotNeeded and does not count against it. The offline
    // playbook differs: it ends successfully with a missing narration.
    const Case cases[] = {
        {"narration missing",
         "3103",
         "3104",
         kConfiguration.mID,
         Final::WorkflowIncomplete,
         {Outcome::Successful, Outcome::NotFound, Outcome::Successful}},
        {"no narration",
         "3103",
         "",
         kConfiguration.mID,
         Final::SuccessfulEndOfWorkflow,
         {Outcome::Successful, Outcome::NotNeeded, Outcome::Successful}},
        {"technique missing",
         "3199",
         "",
         "",
         Final::WorkflowIncomplete,
         {Outcome::NotFound, Outcome::NotNeeded, Outcome::NotNeeded}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        auto workflow = mApp.Create<TechniqueWorkflow>(Type::OfflineDisplayTechnique);
        ASSERT_NE(workflow, nullptr);
        Calls calls;
        Watch(workflow, calls);
        workflow->SetWorfklowAssetsIDs(c.mTechnique, c.mAudio, c.mConfiguration);
        ASSERT_EQ(workflow->Start(), SeqError::None);
        MarkStart();
        mApp.Frames(5);
        EXPECT_EQ(calls.mFinals, std::vector<Final>{c.mFinal});
        EXPECT_EQ(calls.mFinalPasses, std::vector<int>{4});
        EXPECT_EQ(Outcomes(*workflow), c.mOutcomes);
        mApp.Destroy(workflow);
    }
}

}  // namespace
}  // namespace kelv
