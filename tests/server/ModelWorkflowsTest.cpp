// The playbook-model and asset-information workflows, frame by frame through the engine, the real
// download queue and registry, and the fake transport.

#include "server/NetworkAssetInfoWorkflow.h"
#include "server/NetworkPlaybookModelWorkflow.h"
#include "server/OfflinePlaybookModelWorkflow.h"
#include "tests/server/WorkflowTestSupport.h"

#include <any>
#include <gtest/gtest.h>
#include <optional>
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

// Builds one entry of a search reply. The id and file name appear twice, once as fields and once
// inside the location: Result("3201", "SoccerBall", "SoccerBall.fbx") gives a location ending in
// /files/3201/SoccerBall.fbx?v=1. The texts are pasted in without JSON escaping, so a quote or
// backslash in an argument would break the reply.
std::string Result(const std::string& id, const std::string& name, const std::string& fileName,
                   const std::string& type = "model", const std::string& version = "20240301090000") {
    return R"({"description":"A model","fileName":")" + fileName + R"(","ID":")" + id +
           R"(","location":"https://api.kelv.test/files/)" + id + "/" + fileName + R"(?v=1","name":")" +
           name + R"(","type":")" + type + R"(","version":")" + version + R"("})";
}
// Wraps entries into a whole search reply, with a comma before each entry but the first. An empty
// list gives an empty searchResults array, the reply of a search that succeeded and found nothing.
std::string Results(const std::vector<std::string>& results) {
    std::string out = R"({"searchResults":[)";
    for (size_t i = 0; i < results.size(); ++i) out += (i ? "," : "") + results[i];
    return out + "]}";
}

// Expected statistics for comparison with what a workflow reported. Counters left out are set to
// zero, so Counted(4, 2) means four successful, two not found, none cancelled and none still
// waiting.
Stats Counted(int successful, int notFound = 0, int cancelled = 0, int waiting = 0) {
    Stats stats;
    stats.mNumSuccessfulDownloads = successful;
    stats.mNumNotFoundDownloads = notFound;
    stats.mNumCancelledDownloads = cancelled;
    stats.mNumInitialStateDownloads = waiting;
    return stats;
}

// Drives a model workflow without real time or network: a test prepares replies on the fake
// server, StartModels creates and starts the workflow, and the test then runs frames until the
// final callback has written into its ModelCalls. A name with no prepared reply stays waiting,
// which the cancel test relies on.
class ModelWorkflowsTest : public ::testing::Test {
protected:
    // What the callbacks of one workflow reported. They hold a reference to this object, so it
    // must live for as long as frames are run for that workflow. Final states and passes are
    // collected in lists, so that a second final call would show as an extra entry instead of
    // overwriting the first.
    struct ModelCalls {
        std::vector<Final> mFinals;
        std::vector<int> mPasses;
        Stats mSearches;
        Stats mDownloads;
        int mUpdates = 0;
    };

    // Configures the workflow completely before starting it, and returns null when the application
    // can't create one of the given type. A refused start is recorded as a test failure, but the
    // workflow is still returned.
    std::shared_ptr<PlaybookModelWorkflow> StartModels(Type type, const std::vector<std::string>& names,
                                                       ModelCalls& calls) {
        auto workflow = mApp.Create<PlaybookModelWorkflow>(type);
        if (!workflow) return nullptr;
        workflow->SetModelFileBaseNameList(&names);
        workflow->SetFinalStatusCallback([this, &calls](Final final, const Stats& searches,
                                                        const Stats& downloads, const std::string&, bool,
                                                        const std::any&) {
            calls.mFinals.push_back(final);
            // Passes count from one: a final call in the frame numbered mStartFrame is pass 1, and
            // one three frames later is pass 4.
            calls.mPasses.push_back(mApp.Frame() - mStartFrame + 1);
            calls.mSearches = searches;
            calls.mDownloads = downloads;
        });
        workflow->SetUpdateStatusCallback([&calls](PlaybookModelWorkflow::ErrorsEnum, const Stats&,
                                                   const Stats&, const std::string&, bool,
                                                   const std::any&) { ++calls.mUpdates; });
        EXPECT_EQ(workflow->Start(), SeqError::None);
        // The callback reads this member when it runs, not when it is created, so a test can
        // assign it again later to count passes from another moment.
        mStartFrame = mApp.Frame();
        return workflow;
    }
    // A built-in model registered under a server identifier.
    void HoldModel(const std::string& id, const std::string& baseName) {
        // The asset carries the full file name while the association uses the bare base name, so
        // "Cone" is looked up as "Cone" and its file is "Cone.fbx".
        mApp.Describe(id, Format::PlaybookModel, baseName + ".fbx");
        // A failed ASSERT leaves only this helper; the calling test carries on to its own checks.
        ASSERT_TRUE(
            mApp.Storage().AssociateResourceFileBaseNameToAssetID(id, baseName, Format::PlaybookModel));
    }

    WorkflowApp mApp;
    int mStartFrame = 0;
};

// =============================================================================================
// Playbook models
// =============================================================================================

TEST_F(ModelWorkflowsTest, ModelsThatAreAllAvailableNeedNoSearchAndEndAtTheFourthPass) {
    HoldModel("3201", "SoccerBall");
    HoldModel("3202", "Cone");
    ModelCalls calls;
    // The blank third name must neither cause a search nor count as missing, which the empty
    // statistics and the empty list of sent requests confirm.
    auto workflow = StartModels(Type::NetworkPlaybookModel, {"SoccerBall", "Cone", " "}, calls);
    ASSERT_NE(workflow, nullptr);
    // Two frames more than the four needed, so that a repeated final call would be caught.
    mApp.Frames(6);
    EXPECT_EQ(calls.mFinals, std::vector<Final>{Final::SuccessfulEndOfWorkflow});
    EXPECT_EQ(calls.mPasses, std::vector<int>{4});
    EXPECT_EQ(calls.mSearches, Stats());
    EXPECT_EQ(calls.mDownloads, Stats());
    EXPECT_TRUE(mApp.Sent().empty());
}

TEST_F(ModelWorkflowsTest, SearchedModelsAreRegisteredAndTiedToTheBuiltInModelOfTheirBaseName) {
    mApp.Server().Search("SoccerBall", 200, Results({Result("3201", "SoccerBall", "SoccerBall.fbx")}));
    // The reply offers "Cone" for the search "cone". The match is case-sensitive, so the name
    // counts as not found and 3202 is never stored.
    mApp.Server().Search("cone", 200, Results({Result("3202", "Cone", "Cone.fbx")}));
    // The wrong entry comes first on purpose: taking the first result, or one whose name merely
    // starts with the searched text, would pick 3209 instead of 3203.
    mApp.Server().Search(
        "Mannequin", 200,
        Results({Result("3209", "Mannequin tall", "x.fbx"), Result("3203", "Mannequin", "Mannequin.fbx")}));
    mApp.Server().Search("Goalpost", 200, Results({Result("3204", "Goalpost", "goal-post.fbx")}));
    mApp.Server().Search("Flag", 200, Results({}));

    ModelCalls calls;
    auto workflow = StartModels(Type::NetworkPlaybookModel,
                                {"SoccerBall", "cone", "Mannequin", "Mannequin", "Goalpost", "Flag"}, calls);
    ASSERT_TRUE(mApp.RunUntil([&] { return !calls.mFinals.empty(); }));

    EXPECT_EQ(calls.mFinals, std::vector<Final>{Final::SuccessfulEndOfWorkflow});
    // Found: SoccerBall, both Mannequin entries, Goalpost; not found: "cone" (only "Cone" exists), Flag.
    EXPECT_EQ(calls.mSearches, Counted(4, 2));
    // Tied: SoccerBall and Mannequin (once); Goalpost has no built-in model.
    EXPECT_EQ(calls.mDownloads, Counted(2, 1));
    EXPECT_GT(calls.mUpdates, 0);
    EXPECT_EQ(mApp.Sent("name=Mannequin").size(), 1u) << "the two searches of one name are joined";
    EXPECT_TRUE(mApp.Sent("/files/").empty()) << "model files are never fetched";
    EXPECT_TRUE(mApp.IsAvailable("3201"));
    EXPECT_TRUE(mApp.IsAvailable("3203"));
    // Goalpost was found, so only its availability is denied here. The two results that did not
    // match must be absent from storage altogether.
    EXPECT_FALSE(mApp.IsAvailable("3204"));
    EXPECT_FALSE(mApp.Storage().HasStoredAsset("3202"));
    EXPECT_FALSE(mApp.Storage().HasStoredAsset("3209"));
}

TEST_F(ModelWorkflowsTest, AResultAlreadyHeldAvailableGetsItsServerDataRefreshedAndNoDownloadEntry) {
    // The model is held under the base name "SoccerBall" but requested as "Ball", so the lookup by
    // name misses and a search goes out. Its result then leads back to the identifier already
    // held.
    HoldModel("3201", "SoccerBall");
    // The version differs from the default of Result, so the last check can only pass if the data
    // of this reply reached the stored asset.
    mApp.Server().Search("Ball", 200,
                         Results({Result("3201", "Ball", "SoccerBall.fbx", "model", "20240401000000")}));
    ModelCalls calls;
    auto workflow = StartModels(Type::NetworkPlaybookModel, {"Ball"}, calls);
    ASSERT_TRUE(mApp.RunUntil([&] { return !calls.mFinals.empty(); }));
    EXPECT_EQ(calls.mSearches, Counted(1));
    EXPECT_EQ(calls.mDownloads, Stats());
    const std::optional<StoredAsset> held = mApp.Storage().GetAssetFromID("3201");
    ASSERT_TRUE(held.has_value());
    EXPECT_TRUE(held->GetAvailable());
    EXPECT_EQ(held->GetServerVersion(), "20240401000000");
}

TEST_F(ModelWorkflowsTest, ARefusedTokenOnASearchEndsTheModelsAsNotSignedIn) {
    mApp.Server().Search("SoccerBall", 401, "{}");
    ModelCalls calls;
    // "Cone" has no prepared reply. The workflow must end on the refusal of the first search
    // without waiting for the second.
    auto workflow = StartModels(Type::NetworkPlaybookModel, {"SoccerBall", "Cone"}, calls);
    ASSERT_TRUE(mApp.RunUntil([&] { return !calls.mFinals.empty(); }));
    EXPECT_EQ(calls.mFinals, std::vector<Final>{Final::UserNotLoggedIn});
    // Further frames show that the end is reported just once, even with the other search left
    // open.
    mApp.Frames(6);
    EXPECT_EQ(calls.mFinals.size(), 1u);
}

TEST_F(ModelWorkflowsTest, CancellingTheModelsMarksTheWaitingSearchesAndEndsAtTheSecondPass) {
    ModelCalls calls;
    auto workflow = StartModels(Type::NetworkPlaybookModel, {"SoccerBall"}, calls);  // never answered
    // Gives the search time to get under way, so that the cancel meets a request in progress and
    // not a workflow that has barely started.
    mApp.Frames(4);
    EXPECT_EQ(workflow->Cancel(), SeqError::None);
    // Restarts the count, so that the expected pass 2 is measured from the cancel and not from the
    // start.
    mStartFrame = mApp.Frame();
    mApp.Frames(3);
    EXPECT_EQ(calls.mFinals, std::vector<Final>{Final::WorkflowCancelled});
    EXPECT_EQ(calls.mPasses, std::vector<int>{2});
}

TEST_F(ModelWorkflowsTest, OfflineModelsAreLookedUpAndTheMissingOnesShowInTheStatistics) {
    HoldModel("3201", "SoccerBall");
    ModelCalls calls;
    // One name is held, one is missing and one is empty. The empty one is left out of the count,
    // which gives one successful and one not found.
    auto workflow = StartModels(Type::OfflinePlaybookModel, {"SoccerBall", "Cone", ""}, calls);
    ASSERT_NE(workflow, nullptr);
    mApp.Frames(5);
    EXPECT_EQ(calls.mFinals, std::vector<Final>{Final::SuccessfulEndOfWorkflow});
    EXPECT_EQ(calls.mPasses, std::vector<int>{4});
    // Unlike the network workflow, which leaves its search statistics empty for models already
    // held, the offline one counts each lookup as a search.
    EXPECT_EQ(calls.mSearches, Counted(1, 1)) << "so that the scene can ask about the missing model";
    EXPECT_EQ(calls.mDownloads, Stats());
    EXPECT_EQ(calls.mUpdates, 2);
    EXPECT_TRUE(mApp.Sent().empty());
}

// =============================================================================================
// Asset information
// =============================================================================================

class AssetInfoTest : public ModelWorkflowsTest {
protected:
    // As with ModelCalls, the callbacks refer to this object, so it must outlive the frames run
    // for its workflow. mAsset stays empty when the final call brings no asset.
    struct InfoCalls {
        std::vector<Final> mFinals;
        std::optional<StoredAsset> mAsset;
        std::vector<std::string> mDebug;
    };
    // Starts a query for one identifier. A test of a refused start passes the error it expects;
    // the workflow is returned in that case too, so that the test can run frames and destroy it.
    std::shared_ptr<AssetInfoWorkflow> StartInfo(const std::string& id, InfoCalls& calls,
                                                 SeqError expected = SeqError::None) {
        auto workflow = mApp.Create<AssetInfoWorkflow>(Type::NetworkAssetInfo);
        if (!workflow) return nullptr;
        workflow->SetWorfklowAssetID(id);
        workflow->SetFinalStatusCallback(
            [&calls](Final final, const StoredAsset* asset, const std::string&, bool, const std::any&) {
                calls.mFinals.push_back(final);
                // The asset is copied, so that the test can examine it after the callback has
                // returned.
                if (asset) calls.mAsset.emplace(*asset);
            });
        workflow->SetDebugStatusCallback(
            [&calls](const std::string& text, Final) { calls.mDebug.push_back(text); });
        EXPECT_EQ(workflow->Start(), expected);
        return workflow;
    }
};

TEST_F(AssetInfoTest, TheDescriptionComesBackAsAStoredAsset) {
    mApp.Server().Asset({"3105", "image", "grid.png", "Passing grid", "20240310120000"});
    InfoCalls calls;
    auto workflow = StartInfo("3105", calls);
    // A second start is refused and must leave the running query alone: the test still expects
    // exactly one successful end.
    EXPECT_EQ(workflow->Start(), SeqError::AlreadyStarted);
    ASSERT_TRUE(mApp.RunUntil([&] { return !calls.mFinals.empty(); }));

    EXPECT_EQ(calls.mFinals, std::vector<Final>{Final::SuccessfulEndOfWorkflow});
    ASSERT_TRUE(calls.mAsset.has_value());
    EXPECT_EQ(calls.mAsset->GetAssetID(), "3105");
    EXPECT_EQ(calls.mAsset->GetAssetFileName(), "grid.png");
    EXPECT_EQ(calls.mAsset->GetAssetName(), "Passing grid");
    EXPECT_EQ(calls.mAsset->GetFileFormat(), Format::Image);
    EXPECT_EQ(calls.mAsset->GetServerVersion(), "20240310120000");
    EXPECT_EQ(calls.mAsset->GetServerLocation(),
              "https://api.kelv.test/files/3105/grid.png?v=20240310120000");
    // Fatal, because the checks below index the list from both ends. With at least four entries
    // the first two and the last two are different ones; what comes between them is left open.
    ASSERT_GE(calls.mDebug.size(), 4u);
    EXPECT_EQ(calls.mDebug.front(), "NetworkAssetInfoWorkflow.StepEnum.QueryAssetInfo");
    EXPECT_EQ(calls.mDebug[1], "NetworkAssetInfoWorkflow.StepEnum.QueryingAssetInfo");
    EXPECT_EQ(calls.mDebug[calls.mDebug.size() - 2], "NetworkAssetInfoWorkflow.StepEnum.RequestEnd");
    EXPECT_EQ(calls.mDebug.back(), "NetworkAssetInfoWorkflow.StepEnum.End");
    EXPECT_TRUE(mApp.Sent("/files/").empty()) << "only the description is asked for";
}

TEST_F(AssetInfoTest, FailuresEndWithoutADescription) {
    struct Case {
        const char* mName;
        std::string mID;
        long mStatus;
        Final mFinal;
    };
    const Case cases[] = {
        {"unknown at the server", "3901", 404, Final::WorkflowIncomplete},
        {"refused token", "3902", 401, Final::UserNotLoggedIn},
        // Refused by the queue (an identifier that names no file): nothing asked, so no success.
        {"request not made", "39/03", 0, Final::CommunicationErrorInWorkflow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // A status of zero means that no reply is prepared, since that request must never reach
        // the server.
        if (c.mStatus) mApp.Server().Api("/assets/" + c.mID, c.mStatus, "{}");
        InfoCalls calls;
        auto workflow = StartInfo(c.mID, calls);
        ASSERT_NE(workflow, nullptr);
        ASSERT_TRUE(mApp.RunUntil([&] { return !calls.mFinals.empty(); }));
        EXPECT_EQ(calls.mFinals, std::vector<Final>{c.mFinal});
        EXPECT_FALSE(calls.mAsset.has_value());
        // The callbacks refer to the `calls` of this round, so the workflow has to go before the
        // next round begins.
        mApp.Destroy(workflow);
    }
}

TEST_F(AssetInfoTest, ABlankIdentifierIsRefusedAndACancelEndsTheQuery) {
    InfoCalls refused;
    // Two blanks count as no identifier. Start reports the error directly, and the frames that
    // follow show that no final call comes as well.
    auto blank = StartInfo("  ", refused, SeqError::IncompleteConfiguration);
    mApp.Frames(4);
    EXPECT_TRUE(refused.mFinals.empty());
    mApp.Destroy(blank);

    InfoCalls cancelled;
    auto workflow = StartInfo("3105", cancelled);  // never answered
    // Two frames put the query under way before it is cancelled.
    mApp.Frames(2);
    workflow->Cancel();
    mApp.Frames(3);
    EXPECT_EQ(cancelled.mFinals, std::vector<Final>{Final::WorkflowCancelled});
}

}  // namespace
}  // namespace kelv
