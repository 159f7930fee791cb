/*
 * Drives the download manager frame by frame against a fake HTTP transport and checks what it
 * sends, stores and reports. A test adds requests, advances frames so that the queue is reviewed
 * and requests go out, answers the recorded requests by hand and runs a further frame so that the
 * replies reach the callbacks. The callbacks append to one shared outcome list, whose order and
 * size the tests compare. Besides the outcomes, the tests read the asset registry and the files on
 * disk. Frame counts matter: a reply is handled in the next frame, but new requests start only in
 * a frame that reviews the queue.
 */
#include "core/StorageManager.h"
#include "core/StoredAsset.h"
#include "server/DownloadManager.h"
#include "tests/server/CommsTestSupport.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelv {
namespace {

using namespace kelv::testing;
using DM = DownloadManager;
using DS = DM::DownloadStatus;
using LS = DM::ListStatus;
using RS = DM::DownloadRequest::State;
using CS = CommunicationManager::CommunicationStatus;
using CP = CommunicationPackages;

// The trailing slash keeps searches apart from location requests: a search goes to the same path
// followed by "?name=", so it does not match this prefix.
constexpr const char* kLocationPrefix = "https://api.kelv.test/app/kelvapi/assets/";

// The v parameter repeats the version that LocationReply and FilePackage give, so an asset looks
// the same whether it was added by identifier or by address.
std::string FileUrl(const std::string& id, const std::string& name) {
    return "https://api.kelv.test/files/" + id + "/" + name + "?v=20240310120000";
}

std::string LocationReply(const std::string& id, const std::string& type, const std::string& fileName) {
    // The values are pasted into the JSON without escaping, so an id, type or file name with a
    // quote or a backslash would break the reply.
    return R"({"ID":")" + id + R"(","location":")" + FileUrl(id, fileName) + R"(","fileName":")" + fileName +
           R"(","name":"Asset )" + id + R"(","type":")" + type + R"(","version":"20240310120000"})";
}

CP::AssetPackage FilePackage(const std::string& id, const std::string& type = "image",
                             const std::string& fileName = "picture.png") {
    CP::AssetPackage package;
    package.mID = id;
    package.mFormat = type;
    package.mFileName = fileName;
    package.mName = "Asset " + id;
    package.mServerLocation = FileUrl(id, fileName);
    package.mVersion = "20240310120000";
    return package;
}

// A file that is missing or cannot be opened gives an empty string, not an error. Binary mode
// matters because the encrypted files hold arbitrary bytes that must not be translated.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DownloadManagerTest : public ::testing::Test {
protected:
    // One record serves both kinds of callback: a download fills mPackage and leaves mSearch
    // empty, a search does the reverse. The order in mOutcomes is the order in which the callbacks
    // ran.
    struct Outcome {
        int mCaller = 0;
        DS mStatus = DS::Unknown;
        CP::AssetPackage mPackage;
        CP::AssetSearchPackage mSearch;
    };

    // Signs in before the managers are fetched. The assertions are fatal, and a fatal failure in
    // SetUp keeps the test body from running, so tests can use both pointers without checking
    // them.
    void SetUp() override {
        mApp.SignIn();
        mStorage = StorageManager::Instance();
        mDownloads = DownloadManager::Instance();
        ASSERT_NE(mStorage, nullptr);
        ASSERT_NE(mDownloads, nullptr);
    }

    DM::DownloadRequestCallback Caller(int caller) {
        // The callback captures the fixture and expects its user data to be an int equal to
        // `caller`. Any other type makes std::any_cast throw, so a request that uses Caller must
        // pass the same number as user data.
        return [this, caller](DS status, const CP::AssetPackage& package, const std::any& userData) {
            mOutcomes.push_back({caller, status, package, {}});
            EXPECT_EQ(std::any_cast<int>(userData), caller) << "the user data comes back unchanged";
        };
    }
    DM::SearchRequestCallback Searcher(int caller) {
        // Ignores the user data, which is why the search tests may pass an empty std::any along
        // with it.
        return [this, caller](DS status, const CP::AssetSearchPackage& package, const std::any&) {
            mOutcomes.push_back({caller, status, {}, package});
        };
    }

    // Passes `caller` twice, once inside the callback and once as user data, so that the callback
    // can compare the two.
    LS AddById(const std::string& id, int caller, int32_t* requestId = nullptr) {
        int32_t ignored = 0;
        // Both branches of the conditional are lvalues of the same type, so the result can bind to
        // the output reference: the caller's variable when there is one, otherwise the local that
        // is thrown away.
        return mDownloads->AddDownloadRequestUsingAssetID(id, Caller(caller), caller,
                                                          requestId ? *requestId : ignored);
    }
    // Tests often pass a temporary package, so the pointer handed on here is valid only until the
    // call returns.
    LS AddByUrl(const CP::AssetPackage& package, int caller, int32_t* requestId = nullptr) {
        int32_t ignored = 0;
        return mDownloads->AddDownloadRequestUsingAssetURL(&package, Caller(caller), caller,
                                                           requestId ? *requestId : ignored);
    }

    // Requests sent so far whose address starts with `prefix`.
    std::vector<FakeHttpTransport::Sent> SentWith(const std::string& prefix) {
        // The result is a snapshot of everything sent so far, finished and cancelled requests
        // included. Its size is therefore a running total and not the number of transfers in
        // progress; it has to be called again after a frame to see new requests.
        std::vector<FakeHttpTransport::Sent> out;
        for (const auto& sent : mApp.Fake().Requests()) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // plain prefix test.
            if (sent.mUrl.rfind(prefix, 0) == 0) out.push_back(sent);
        }
        return out;
    }
    std::vector<FakeHttpTransport::Sent> Fetches() { return SentWith("https://api.kelv.test/files/"); }
    std::vector<FakeHttpTransport::Sent> Locations() { return SentWith(kLocationPrefix); }

    // Matches the reply to its request by mId, so a copy from an earlier snapshot still works. The
    // tests run a frame afterwards before they look for an outcome.
    bool Answer(const FakeHttpTransport::Sent& sent, HttpResult result) {
        return mApp.Fake().Complete(sent.mId, std::move(result));
    }

    // Runs frames until the file of `id` has come back (locations and fetches answered as they go).
    void ServeUntilDone(const std::string& payload, int maxFrames = 20) {
        // Counts the requests waiting at the transport, those not yet taken in and those in the
        // queue. An answered request stays queued until a later review removes it, so the loop
        // usually runs a little past the last callback. The frame limit ends it when a request
        // never finishes, leaving the failure to the assertions that follow.
        for (int i = 0; i < maxFrames && mApp.Fake().WaitingCount() + mDownloads->GetNumRequestsToAdd() +
                                                 mDownloads->GetNumQueuedRequests() >
                                             0;
             ++i) {
            for (const auto& sent : mApp.Fake().Requests()) {
                // Requests() keeps its history, so those already answered or aborted have to be
                // passed over.
                if (sent.mCompleted || sent.mCancelled) continue;
                if (sent.mUrl.rfind(kLocationPrefix, 0) == 0) {
                    // What follows the prefix is the asset id. A location is always answered as a
                    // playbook named drill.3px, whatever the asset; the fetch that results from it
                    // is answered with `payload` in a later round.
                    const std::string id = sent.mUrl.substr(std::string(kLocationPrefix).size());
                    Answer(sent, FakeHttpTransport::Reply(200, LocationReply(id, "playbook", "drill.3px")));
                } else {
                    Answer(sent, FakeHttpTransport::Reply(200, payload));
                }
            }
            // The frame delivers the replies given above and, when it reviews the queue, sends the
            // follow-up requests that the next round answers.
            mApp.Frames(1);
        }
    }

    CommsApp mApp;
    StorageManager* mStorage = nullptr;
    DownloadManager* mDownloads = nullptr;
    std::vector<Outcome> mOutcomes;
};

// =============================================================================================
// Review timing
// =============================================================================================

TEST(DownloadManagerTimingTest, TheQueueIsReviewedInTheFirstFrameAndThenOnceTheQuarterSecondHasRunOut) {
    // With frames of 0.125 s, frame 1 reviews and sends its request; frames 2 and 3 use up the
    // 0.25 s, and frame 4 reviews again and sends the three added before frames 2, 3 and 4. With
    // frames of 0.25 s, one frame uses up the wait, so every second frame reviews and sends two.
    struct Case {
        float mFrameSeconds;
        std::vector<size_t> mSentPerFrame;  // requests added before each frame, sent by the frame
    };
    // A request is added before every frame; only a reviewing frame sends what waits.
    for (const Case& c : std::vector<Case>{{0.125f, {1, 0, 0, 3, 0, 0, 3}}, {0.25f, {1, 0, 2, 0, 2, 0, 2}}}) {
        SCOPED_TRACE(c.mFrameSeconds);
        // A new app for each frame length, so that its first frame is a reviewing one again and
        // the count of sent requests starts from zero.
        CommsApp app;
        app.SignIn();
        // The result is not needed; the call keeps the order of the fixture, storage before
        // downloads.
        StorageManager::Instance();
        DownloadManager* downloads = DownloadManager::Instance();
        // Every fetch is answered at once, so the limit of six never holds one back.
        app.Fake().SetResponder(
            [](const FakeHttpTransport::Sent&) { return FakeHttpTransport::Reply(200, "png"); });
        size_t before = 0;
        for (size_t frame = 0; frame < c.mSentPerFrame.size(); ++frame) {
            int32_t id = 0;
            // The id differs per frame, 500 to 506. With a repeated id the new request would join
            // the earlier one and send nothing, and the counts would no longer match. The empty
            // callback and user data are accepted.
            CP::AssetPackage package = FilePackage("50" + std::to_string(frame));
            ASSERT_EQ(downloads->AddDownloadRequestUsingAssetURL(&package, {}, {}, id), LS::Success);
            app.Frames(1, c.mFrameSeconds);
            // Requests() grows over the whole run, so the number sent by this frame is the
            // difference from the previous total.
            const size_t now = app.Fake().Requests().size();
            EXPECT_EQ(now - before, c.mSentPerFrame[frame]) << "frame " << frame + 1;
            before = now;
        }
    }
}

TEST_F(DownloadManagerTest, EightFileRequestsStartSixAndTheRestAsFetchesFinish) {
    // Eight different ids, 600 to 607, so none of them join. The first review starts six and
    // leaves two waiting.
    for (int i = 0; i < 8; ++i) ASSERT_EQ(AddByUrl(FilePackage("60" + std::to_string(i)), i), LS::Success);
    mApp.Frames(1);
    ASSERT_EQ(Fetches().size(), 6u);

    ASSERT_TRUE(Answer(Fetches()[0], FakeHttpTransport::Reply(200, "png-bytes")));
    mApp.Frames(1);  // the reply; not a reviewing frame
    EXPECT_EQ(Fetches().size(), 6u);
    mApp.Frames(1);  // the review sees 5 running
    EXPECT_EQ(Fetches().size(), 7u);

    // Two frames again: the first takes in the reply and frees a place, the second reviews the
    // queue and starts the last waiting fetch. The count of 8 is the total sent, with two of them
    // finished.
    ASSERT_TRUE(Answer(Fetches()[1], FakeHttpTransport::Reply(200, "png-bytes")));
    mApp.Frames(2);
    EXPECT_EQ(Fetches().size(), 8u);
    ASSERT_EQ(mOutcomes.size(), 2u);
    EXPECT_EQ(mOutcomes[0].mStatus, DS::Success);
}

TEST_F(DownloadManagerTest, AtMostSixLocationAndSearchRequestsRunAtOnce) {
    // Five locations and three searches make eight requests under one shared limit of six. They
    // start in the order they were added, so the five locations and the first search go out and
    // two searches wait. Nothing is answered here, so no place becomes free.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(AddById("70" + std::to_string(i), i), LS::Success);
    for (int i = 0; i < 3; ++i) {
        int32_t id = 0;
        ASSERT_EQ(mDownloads->AddSearchRequestUsingSearchString("ball " + std::to_string(i), Searcher(10 + i),
                                                                10 + i, id),
                  LS::Success);
    }
    mApp.Frames(1);
    EXPECT_EQ(Locations().size(), 5u);
    EXPECT_EQ(SentWith("https://api.kelv.test/app/kelvapi/assets?name=").size(), 1u);
    EXPECT_EQ(mApp.Fake().Requests().size(), 6u);
}

// =============================================================================================
// Joining
// =============================================================================================

TEST_F(DownloadManagerTest, CallersOfTheSameAssetShareOneRequestAndAreAnsweredOnceInOrder) {
    // Joining is decided while adding: the numbers already agree before a frame has run. The three
    // callers differ in what they want, two the file and one only the description, but they end up
    // on one request.
    int32_t first = 0;
    int32_t second = 0;
    int32_t description = 0;
    ASSERT_EQ(AddById("3101", 1, &first), LS::Success);
    ASSERT_EQ(AddById("3101", 2, &second), LS::Success);
    ASSERT_EQ(mDownloads->AddDescriptionRequestUsingAssetID("3101", Caller(3), 3, description), LS::Success);
    EXPECT_NE(first, 0);
    EXPECT_EQ(second, first);
    EXPECT_EQ(description, first) << "a description request joins the file request";

    mApp.Frames(1);
    ASSERT_EQ(Locations().size(), 1u);
    EXPECT_EQ(Locations()[0].mUrl, std::string(kLocationPrefix) + "3101");
    // Answers the location and then the file. The caller that asked for the description is
    // answered by the same request, so it gets its result in its turn, as the third.
    ServeUntilDone("playbook bytes");
    ASSERT_EQ(Fetches().size(), 1u);
    ASSERT_EQ(mOutcomes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mOutcomes[i].mCaller, i + 1);
        EXPECT_EQ(mOutcomes[i].mStatus, DS::Success);
        EXPECT_EQ(mOutcomes[i].mPackage.mID, "3101");
        // The format was not known when the request was added by id; it comes from the location
        // reply that ServeUntilDone gives.
        EXPECT_EQ(mOutcomes[i].mPackage.mFormat, "playbook");
    }
}

TEST_F(DownloadManagerTest, JoiningARequestThatHasAnsweredGivesAlreadyCompletedAndNoCallback) {
    // An answered request stays in the queue until a later review. In that interval a new caller
    // gets the number of the old request and AlreadyCompleted, but no callback, and has to take
    // the asset from the registry itself.
    const CP::AssetPackage package = FilePackage("3105");
    ASSERT_EQ(AddByUrl(package, 1), LS::Success);
    mApp.Frames(1);
    ASSERT_TRUE(Answer(Fetches()[0], FakeHttpTransport::Reply(200, "png-bytes")));
    mApp.Frames(1);
    ASSERT_EQ(mOutcomes.size(), 1u);

    int32_t joined = 0;
    EXPECT_EQ(mDownloads->AddDownloadRequestUsingAssetURL(&package, Caller(2), 2, joined),
              LS::AlreadyCompleted);
    EXPECT_NE(joined, 0);
    // The request was made from an address, yet it is found by id because the package carried one.
    EXPECT_EQ(AddById("3105", 3), LS::AlreadyCompleted) << "joined by identifier too";
    // The answer is in the registry.
    const std::optional<StoredAsset> stored = mStorage->GetAssetFromID("3105");
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->GetAvailable());

    // Four frames are enough to include a review that removes the answered request. The outcome
    // count must stay at 1, since callers 2 and 3 were told AlreadyCompleted.
    mApp.Frames(4);
    EXPECT_EQ(mOutcomes.size(), 1u);
    EXPECT_EQ(mDownloads->GetNumQueuedRequests(), 0u) << "removed by a later review";
    EXPECT_EQ(AddByUrl(package, 4), LS::Success) << "once removed, a new request";
}

TEST_F(DownloadManagerTest, SearchesOfTheSameTextShareOneRequest) {
    int32_t a = 0;
    int32_t b = 0;
    ASSERT_EQ(mDownloads->AddSearchRequestUsingSearchString("SoccerBall", Searcher(1), {}, a), LS::Success);
    ASSERT_EQ(mDownloads->AddSearchRequestUsingSearchString("SoccerBall", Searcher(2), {}, b), LS::Success);
    EXPECT_EQ(a, b);
    mApp.Frames(1);
    const auto searches = SentWith("https://api.kelv.test/app/kelvapi/assets?name=");
    ASSERT_EQ(searches.size(), 1u);
    ASSERT_TRUE(Answer(
        searches[0], FakeHttpTransport::Reply(200, R"({"searchResults":[{"ID":"9","name":"SoccerBall"}]})")));
    mApp.Frames(1);
    ASSERT_EQ(mOutcomes.size(), 2u);
    // Both callers get the full result. The reply body does not contain the search text, so
    // mSearchString has to come from the request.
    for (const Outcome& outcome : mOutcomes) {
        EXPECT_EQ(outcome.mStatus, DS::Success);
        EXPECT_EQ(outcome.mSearch.mSearchString, "SoccerBall");
        ASSERT_EQ(outcome.mSearch.mSearchResults.size(), 1u);
        EXPECT_EQ(outcome.mSearch.mSearchResults[0].mID, "9");
    }
}

// =============================================================================================
// Cancelling
// =============================================================================================

TEST_F(DownloadManagerTest, CancelAllAnswersWhatWasQueuedWithCancelledAndSparesWhatCameAfter) {
    // Sets up three stages at the moment of the cancel: 801 is fetching its file, 802 is asking
    // for its location, and 803 has been added but not yet taken in. All three have to be answered
    // with Cancelled.
    ASSERT_EQ(AddByUrl(FilePackage("801"), 1), LS::Success);
    ASSERT_EQ(AddById("802", 2), LS::Success);
    mApp.Frames(1);  // 801 fetching, 802 asking its location
    ASSERT_EQ(mApp.Fake().Requests().size(), 2u);
    ASSERT_EQ(AddById("803", 3), LS::Success);  // waits for the next intake

    // Marks what exists now and calls no callback yet. Without the mark, the next call for 802
    // would join the old request and be cancelled with it.
    mDownloads->CancelAll();
    EXPECT_EQ(AddById("802", 4), LS::Success)
        << "a caller after the cancel is not joined to a cancelled request";
    ASSERT_EQ(AddByUrl(FilePackage("804"), 5), LS::Success);

    mApp.Frames(1);
    EXPECT_TRUE(mOutcomes.empty()) << "the cancel acts at the next review";
    mApp.Frames(1);  // the next review
    ASSERT_EQ(mOutcomes.size(), 3u);
    for (const Outcome& outcome : mOutcomes) EXPECT_EQ(outcome.mStatus, DS::Cancelled) << outcome.mCaller;
    // The first two entries are the transfers sent in the first frame, for 801 and 802. 803 never
    // reached the transport, so there is nothing to abort for it.
    EXPECT_TRUE(mApp.Fake().Requests()[0].mCancelled) << "the transfers are aborted";
    EXPECT_TRUE(mApp.Fake().Requests()[1].mCancelled);

    // What came after the cancel goes on: 802 again for caller 4, and 804.
    ServeUntilDone("bytes");
    ASSERT_EQ(mOutcomes.size(), 5u);
    EXPECT_EQ(mOutcomes[3].mStatus, DS::Success);
    EXPECT_EQ(mOutcomes[4].mStatus, DS::Success);
    // The callers are 4 and 5, which add up to 9. Checking the sum leaves their order open: 804
    // needs one fetch, while 802 first needs its location.
    EXPECT_EQ(mOutcomes[3].mCaller + mOutcomes[4].mCaller, 9);
    mApp.Frames(4);
    EXPECT_EQ(mOutcomes.size(), 5u) << "no second answer for a cancelled request";
}

TEST_F(DownloadManagerTest, AReplyForARequestThatIsGoneDoesNothing) {
    ASSERT_EQ(AddById("901", 1), LS::Success);
    mApp.Frames(1);
    // A live request serves as the control: the calls below must leave its state as it is.
    const DM::DownloadRequestPtr request = mDownloads->FindDownloadRequestByAssetID("901");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->mState, RS::ReteivingAssetLocation);

    CP::AssetResponse response;
    std::weak_ptr<DM::DownloadRequest> gone;
    {
        // The block holds the one shared_ptr to this request, so after it `gone` has expired, just
        // like the reference of a reply whose request was removed in the meantime.
        auto temporary = std::make_shared<DM::DownloadRequest>();
        gone = temporary;
    }
    mDownloads->ProcessAssetResponse(CS::Success, "", true, "", response, std::any(gone));
    // User data of another type must be turned away like an expired reference, without an
    // exception reaching the caller.
    mDownloads->ProcessAssetResponse(CS::Success, "", true, "", response,
                                     std::any(std::string("not a request")));
    HttpRequest fileRequest;
    fileRequest.mTag = gone;
    mDownloads->ProcessDownloadedData(fileRequest, FakeHttpTransport::Reply(200, "x"));

    // Starts as Success so that the change made by the refused call can be seen. An expired tag
    // and a null request give different statuses, and both return false.
    CS status = CS::Success;
    std::string text;
    DM::DownloadRequestPtr found;
    EXPECT_FALSE(DM::PreProcessDownloadResponse(&fileRequest, nullptr, status, text, found));
    EXPECT_EQ(status, CS::MissingExpectedUserData);
    EXPECT_FALSE(DM::PreProcessDownloadResponse(nullptr, nullptr, status, text, found));
    EXPECT_EQ(status, CS::InvalidProcessingParameter);
    EXPECT_TRUE(mOutcomes.empty());
    EXPECT_EQ(request->mState, RS::ReteivingAssetLocation);
}

// =============================================================================================
// Preconditions and refusals
// =============================================================================================

TEST_F(DownloadManagerTest, WorkingOfflineAnswersFailureAtTheNextReviewAndRemovesTheRequestLater) {
    // Offline requests are still accepted when added; the refusal comes as a Failure callback in
    // the reviewing frame, before anything is sent. The state is then NotCreated and both requests
    // stay queued until the following review, two frames later, removes them.
    mApp.User().SetWorkingOnline(false);
    ASSERT_EQ(AddById("3101", 1), LS::Success);
    ASSERT_EQ(AddByUrl(FilePackage("3105"), 2), LS::Success);
    mApp.Frames(1);
    ASSERT_EQ(mOutcomes.size(), 2u);
    EXPECT_EQ(mOutcomes[0].mStatus, DS::Failure);
    EXPECT_EQ(mOutcomes[1].mStatus, DS::Failure);
    EXPECT_TRUE(mApp.Fake().Requests().empty());
    EXPECT_EQ(mDownloads->GetNumQueuedRequests(), 2u);
    EXPECT_EQ(mDownloads->FindDownloadRequestByAssetID("3101")->mState, RS::NotCreated);
    mApp.Frames(2);
    EXPECT_EQ(mDownloads->GetNumQueuedRequests(), 0u);

    // Signed out: no file fetch either (a location request needs only the session).
    mApp.User().SetWorkingOnline(true);
    mApp.User().SetLoggedIn(false);
    ASSERT_EQ(AddByUrl(FilePackage("3106"), 3), LS::Success);
    // The last review was in the frame just before, so the first of these two frames takes the
    // request in without answering it and the second reviews it.
    mApp.Frames(2);
    EXPECT_EQ(mOutcomes.back().mStatus, DS::Failure);
}

TEST_F(DownloadManagerTest, RefusedInputGivesInvalidRequestAtOnce) {
    // Both packages are captured by reference in the table below, so they have to outlive the loop
    // that runs it. A location of a single space counts as missing.
    CP::AssetPackage noLocation = FilePackage("1");
    noLocation.mServerLocation = " ";
    CP::AssetPackage badId = FilePackage("../1");
    struct Case {
        const char* mName;
        // A function rather than plain data, because the cases call different add methods with
        // different arguments. The manager and the output number are passed in, so the loop can
        // check both in the same way.
        std::function<LS(DM&, int32_t&)> mAdd;
    };
    const std::vector<Case> cases = {
        {"blank identifier",
         [](DM& d, int32_t& id) { return d.AddDownloadRequestUsingAssetID(" ", {}, {}, id); }},
        {"dot-dot", [](DM& d, int32_t& id) { return d.AddDownloadRequestUsingAssetID("..", {}, {}, id); }},
        {"separator",
         [](DM& d, int32_t& id) { return d.AddDescriptionRequestUsingAssetID("x/3101", {}, {}, id); }},
        {"backslash",
         [](DM& d, int32_t& id) { return d.AddDownloadRequestUsingAssetID("x\\3101", {}, {}, id); }},
        {"control character",
         [](DM& d, int32_t& id) { return d.AddDownloadRequestUsingAssetID("31\n01", {}, {}, id); }},
        {"no package",
         [](DM& d, int32_t& id) { return d.AddDownloadRequestUsingAssetURL(nullptr, {}, {}, id); }},
        {"no location",
         [&](DM& d, int32_t& id) { return d.AddDownloadRequestUsingAssetURL(&noLocation, {}, {}, id); }},
        {"path in identifier",
         [&](DM& d, int32_t& id) { return d.AddDownloadRequestUsingAssetURL(&badId, {}, {}, id); }},
        {"texts without a name",
         [](DM& d, int32_t& id) {
             return d.AddDownloadRequestUsingAssetURL("1", "", "a.png", "image", "", FileUrl("1", "a.png"),
                                                      "1", {}, {}, id);
         }},
        {"texts without a format",
         [](DM& d, int32_t& id) {
             return d.AddDownloadRequestUsingAssetURL("1", "", "a.png", " ", "A", FileUrl("1", "a.png"), "1",
                                                      {}, {}, id);
         }},
        {"blank search",
         [](DM& d, int32_t& id) { return d.AddSearchRequestUsingSearchString("  ", {}, {}, id); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // Starts at 99 so that the check for 0 proves that a refused call resets the number
        // instead of leaving it alone.
        int32_t id = 99;
        EXPECT_EQ(c.mAdd(*mDownloads, id), LS::InvalidRequest);
        EXPECT_EQ(id, 0);
    }
    EXPECT_EQ(mDownloads->GetNumRequestsToAdd(), 0u);
    int32_t id = 0;
    // The counterpart to the refusals: the second and the last text are empty here, and the
    // request is accepted because id, name, format and location are given.
    EXPECT_EQ(mDownloads->AddDownloadRequestUsingAssetURL("1", "", "a.png", "image", "A",
                                                          FileUrl("1", "a.png"), "", {}, {}, id),
              LS::Success);
}

// =============================================================================================
// The file fetch
// =============================================================================================

TEST_F(DownloadManagerTest, TheTokenIsAppendedToTheLocationOnlyForTokenHosts) {
    // The token joins the address with "&" when there is a query already and with "?" when there
    // is none, and it is percent-encoded there: "tok a+b/=" becomes tok%20a%2Bb%2F%3D. The
    // Authorization header carries it unencoded. Another host, or the same host over plain http,
    // gets neither the parameter nor the header.
    struct Case {
        const char* mToken;
        const char* mLocation;
        const char* mFetched;
        bool mAuthorization;
    };
    const std::vector<Case> cases = {
        {"tok-abc", "https://api.kelv.test/files/1/a.png?v=1",
         "https://api.kelv.test/files/1/a.png?v=1&token=tok-abc", true},
        {"tok-abc", "https://api.kelv.test/files/1/a.png",
         "https://api.kelv.test/files/1/a.png?token=tok-abc", true},
        {"tok a+b/=", "https://api.kelv.test/f.png?v=1",
         "https://api.kelv.test/f.png?v=1&token=tok%20a%2Bb%2F%3D", true},
        {"tok-abc", "https://cdn.example/f.png?v=1", "https://cdn.example/f.png?v=1", false},
        {"tok-abc", "http://api.kelv.test/f.png?v=1", "http://api.kelv.test/f.png?v=1", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mLocation);
        mApp.SignIn(c.mToken);
        // A new id per case, 110 to 114, keeps the requests from joining. None of these fetches is
        // answered, but five stay below the limit of six, so each can still start.
        CP::AssetPackage package = FilePackage("11" + std::to_string(n++));
        package.mServerLocation = c.mLocation;
        ASSERT_EQ(AddByUrl(package, 1), LS::Success);
        // Two frames contain a reviewing one wherever the previous case left the timer.
        mApp.Frames(2);
        const FakeHttpTransport::Sent& sent = mApp.LastSent();
        EXPECT_EQ(sent.mUrl, c.mFetched);
        EXPECT_EQ(sent.mMethod, HttpMethod::Get);
        EXPECT_EQ(sent.mLimits.mKind, HttpTransferKind::Download);
        const HttpHeader* authorization = sent.FindHeader("Authorization");
        EXPECT_EQ(authorization != nullptr, c.mAuthorization);
        if (authorization) EXPECT_EQ(authorization->mValue, c.mToken);
    }
}

TEST_F(DownloadManagerTest, FileRepliesMapToTheCallersStatuses) {
    // mStored covers both places an asset shows up: the available flag in the registry and the
    // file on disk. They have to agree, so a failed transfer must leave no file behind, not even
    // when part of the body arrived.
    struct Case {
        const char* mName;
        HttpResult mResult;
        DS mStatus;
        bool mStored;
    };
    // An empty body is a failure even with status 200. A 403 for a file gives NotLoggedIn,
    // although the status conversion turns CS::Forbidden into Failure, so the two must not be
    // treated as the same path.
    const std::vector<Case> cases = {
        {"200 with bytes", FakeHttpTransport::Reply(200, "\x89PNG bytes"), DS::Success, true},
        {"206 with bytes", FakeHttpTransport::Reply(206, "\x89PNG bytes"), DS::Success, true},
        {"200 empty", FakeHttpTransport::Reply(200, ""), DS::Failure, false},
        {"304 empty", FakeHttpTransport::Reply(304, ""), DS::Failure, false},
        {"401", FakeHttpTransport::Reply(401, ""), DS::NotLoggedIn, false},
        {"403", FakeHttpTransport::Reply(403, ""), DS::NotLoggedIn, false},
        {"404", FakeHttpTransport::Reply(404, ""), DS::AssetNotFoundAtServer, false},
        {"500", FakeHttpTransport::Reply(500, "oops"), DS::Failure, false},
        {"303", FakeHttpTransport::Reply(303, "", {{"Location", "https://evil.example/"}}), DS::Failure,
         false},
        {"stalled", FakeHttpTransport::Failure(HttpRequestState::ResponseTimedOut), DS::Timeout, false},
        {"no connection", FakeHttpTransport::Failure(HttpRequestState::ConnectionTimedOut), DS::Timeout,
         false},
        {"truncated", FakeHttpTransport::Failure(HttpRequestState::Error, "partial file"), DS::Failure,
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // The fixture is shared by all cases, so the outcomes are cleared and the id changes each
        // time; otherwise the size check below would count the earlier answers.
        mOutcomes.clear();
        const std::string id = "12" + std::to_string(n++);
        ASSERT_EQ(AddByUrl(FilePackage(id), 1), LS::Success);
        mApp.Frames(2);
        ASSERT_TRUE(Answer(mApp.LastSent(), c.mResult));
        mApp.Frames(1);
        ASSERT_EQ(mOutcomes.size(), 1u);
        EXPECT_EQ(mOutcomes[0].mStatus, c.mStatus);
        const std::optional<StoredAsset> stored = mStorage->GetAssetFromID(id);
        // An asset can be registered without being available, as a description request leaves it,
        // so finding an entry is not enough.
        EXPECT_EQ(stored.has_value() && stored->GetAvailable(), c.mStored);
        // The local name is the asset id with the extension of the server's file name: picture.png
        // for id 120 is stored as 120.png.
        EXPECT_EQ(std::filesystem::exists(mApp.DataPath() + "/" + id + ".png"), c.mStored);
    }
}

TEST_F(DownloadManagerTest, FetchedFilesAreStoredEncryptedButPicturesAndAudioPlain) {
    struct Case {
        const char* mId;
        const char* mType;
        const char* mFileName;
        const char* mLocalName;
        bool mPlain;
    };
    // 5000 equal bytes make the comparison clear: a plain file matches exactly, an encrypted one
    // does not. The type decides, with image and audio left plain.
    const std::string payload(5000, 'k');
    for (const Case& c : std::vector<Case>{{"1301", "playbook", "drill.3px", "1301.3px", false},
                                           {"1302", "image", "badge.png", "1302.png", true},
                                           {"1303", "audio", "talk.mp3", "1303.mp3", true},
                                           {"1304", "sport", "soccer.3pg", "1304.3pg", false}}) {
        SCOPED_TRACE(c.mId);
        ASSERT_EQ(AddByUrl(FilePackage(c.mId, c.mType, c.mFileName), 1), LS::Success);
        mApp.Frames(2);
        ASSERT_TRUE(Answer(mApp.LastSent(), FakeHttpTransport::Reply(200, payload)));
        mApp.Frames(1);
        ASSERT_EQ(mOutcomes.back().mStatus, DS::Success);

        const std::string onDisk = ReadFile(mApp.DataPath() + "/" + c.mLocalName);
        EXPECT_EQ(onDisk == payload, c.mPlain);
        // Encryption may add bytes but must not lose any, so the test sets a lower bound and no
        // exact size.
        EXPECT_GE(onDisk.size(), payload.size());
        const std::optional<StoredAsset> stored = mStorage->GetAssetFromID(c.mId);
        ASSERT_TRUE(stored);
        EXPECT_TRUE(stored->GetAvailable());
        EXPECT_EQ(stored->GetLocalStorageContainer(), StoredAsset::StorageContainerEnum::StandAloneFile);
        EXPECT_EQ(stored->GetLocalFileName(), c.mLocalName);
        EXPECT_EQ(stored->GetAssetFileName(), c.mFileName);
        EXPECT_EQ(stored->GetVersion(), "20240310120000");
        // The registry holds the size of the content as it was received, also for encrypted files,
        // where the file on disk may be larger.
        EXPECT_EQ(stored->GetSizeInBytes(), static_cast<int64_t>(payload.size()));
    }
}

TEST_F(DownloadManagerTest, AFileThatCannotBeWrittenIsAFailure) {
    // A folder where the file should go: the write fails.
    std::filesystem::create_directories(mApp.DataPath() + "/1401.png");
    // The package's file name is picture.png, so the file would be written as 1401.png, exactly
    // the name the folder occupies.
    ASSERT_EQ(AddByUrl(FilePackage("1401"), 1), LS::Success);
    mApp.Frames(2);
    ASSERT_TRUE(Answer(mApp.LastSent(), FakeHttpTransport::Reply(200, "png")));
    mApp.Frames(1);
    ASSERT_EQ(mOutcomes.size(), 1u);
    EXPECT_EQ(mOutcomes[0].mStatus, DS::Failure);
}

TEST_F(DownloadManagerTest, ADescriptionRequestRegistersTheAssetWithoutFetchingIt) {
    int32_t id = 0;
    ASSERT_EQ(mDownloads->AddDescriptionRequestUsingAssetID("3105", Caller(1), 1, id), LS::Success);
    mApp.Frames(1);
    ASSERT_EQ(Locations().size(), 1u);
    EXPECT_EQ(Locations()[0].mBody, R"({"ID":"3105"})");
    ASSERT_TRUE(
        Answer(Locations()[0], FakeHttpTransport::Reply(200, LocationReply("3105", "image", "badge.png"))));
    // Three frames include a review after the reply. If the request went on to fetch the file,
    // that fetch would show up by then, so the check for no fetches means something.
    mApp.Frames(3);
    ASSERT_EQ(mOutcomes.size(), 1u);
    EXPECT_EQ(mOutcomes[0].mStatus, DS::Success);
    EXPECT_TRUE(Fetches().empty());
    const std::optional<StoredAsset> stored = mStorage->GetAssetFromID("3105");
    ASSERT_TRUE(stored);
    // The entry is complete before there is a file: the local name is already settled as 3105.png,
    // but the asset is not marked available.
    EXPECT_FALSE(stored->GetAvailable());
    EXPECT_EQ(stored->GetLocalFileName(), "3105.png");
    EXPECT_EQ(stored->GetFileFormat(), StoredAsset::FileFormatEnum::Image);
    EXPECT_EQ(stored->GetServerLocation(), FileUrl("3105", "badge.png"));
    EXPECT_EQ(stored->GetServerVersion(), "20240310120000");

    // A later description of the known asset brings the newer server version.
    mOutcomes.clear();
    // Gives a review time to remove the answered request. While it was still queued, the next call
    // would return AlreadyCompleted and send nothing.
    mApp.Frames(2);
    ASSERT_EQ(mDownloads->AddDescriptionRequestUsingAssetID("3105", Caller(2), 2, id), LS::Success);
    mApp.Frames(2);
    std::string newer = LocationReply("3105", "image", "badge.png");
    // The same digits also appear in the location as ?v=, so the search includes the closing quote
    // and brace that follow only the version field. Replacing 14 characters changes the digits and
    // leaves those two in place.
    newer.replace(newer.find("20240310120000\"}"), 14, "20250101000000");
    ASSERT_TRUE(Answer(mApp.LastSent(), FakeHttpTransport::Reply(200, newer)));
    mApp.Frames(1);
    ASSERT_EQ(mOutcomes.size(), 1u);
    EXPECT_EQ(mStorage->GetAssetFromID("3105")->GetServerVersion(), "20250101000000");
}

TEST_F(DownloadManagerTest, AFailedLocationAnswersWithTheConvertedStatus) {
    ASSERT_EQ(AddById("3199", 1), LS::Success);
    mApp.Frames(1);
    ASSERT_TRUE(Answer(Locations()[0], FakeHttpTransport::Reply(404, "")));
    // Long enough for a review after the reply, so that a fetch started in spite of the 404 would
    // be noticed. The failed location ends the request, and the caller gets one answer.
    mApp.Frames(3);
    ASSERT_EQ(mOutcomes.size(), 1u);
    EXPECT_EQ(mOutcomes[0].mStatus, DS::AssetNotFoundAtServer);
    EXPECT_TRUE(Fetches().empty());
}

// =============================================================================================
// Callbacks and statuses
// =============================================================================================

TEST_F(DownloadManagerTest, AFailingCallbackIsLoggedAndTheOthersStillRun) {
    // Capturing starts before the requests are added, so that it covers the whole run, including
    // the callback error.
    LogCapture log;
    int32_t id = 0;
    const CP::AssetPackage package = FilePackage("1501");
    ASSERT_EQ(mDownloads->AddDownloadRequestUsingAssetURL(
                  &package,
                  [](DS, const CP::AssetPackage&, const std::any&) { throw std::runtime_error("cb-boom"); },
                  {}, id),
              LS::Success);
    // Uses the same package and therefore joins the request above. The callback that throws runs
    // first, which shows that the exception is caught per callback and does not stop caller 2 from
    // being answered.
    ASSERT_EQ(AddByUrl(package, 2), LS::Success);
    mApp.Frames(2);
    ASSERT_TRUE(Answer(mApp.LastSent(), FakeHttpTransport::Reply(200, "png")));
    mApp.Frames(1);
    ASSERT_EQ(mOutcomes.size(), 1u);
    EXPECT_EQ(mOutcomes[0].mCaller, 2);
    EXPECT_TRUE(
        log->Contains("DownloadManager.PerformUserDownloadCallbacks.1: Download callback error [cb-boom]"));
    // The fetch address for this host carries the token in its query, so a log line that quoted
    // the address would reveal it. The whole log is searched, not just the error line.
    for (const std::string& line : log->Lines())
        EXPECT_EQ(line.find(kSessionToken), std::string::npos) << line;
}

TEST_F(DownloadManagerTest, CommunicationStatusesConvertToDownloadStatuses) {
    // Several communication statuses collapse into Failure, while login problems, a missing
    // resource, timeouts and an abort keep a meaning of their own. The last two rows are bare
    // numbers cast to the enum, 20 and -1; they give Unknown, which keeps an unexpected value
    // apart from a real failure.
    const std::vector<std::pair<CS, DS>> cases = {
        {CS::Success, DS::Success},
        {CS::UnknownError, DS::Failure},
        {CS::BadRequest, DS::Failure},
        {CS::InvalidLogin, DS::NotLoggedIn},
        {CS::NotLoggedIn, DS::NotLoggedIn},
        {CS::Forbidden, DS::Failure},
        {CS::SeeOther, DS::Failure},
        {CS::AbortedCommunication, DS::Cancelled},
        {CS::CommunicationFailure, DS::Failure},
        {CS::ConnectionTimedOut, DS::Timeout},
        {CS::IncompleteInformationReturned, DS::Failure},
        {CS::InternetConnectionUnavailable, DS::Failure},
        {CS::InvalidProcessingParameter, DS::Failure},
        {CS::MissingExpectedUserData, DS::Failure},
        {CS::ResourceNotFound, DS::AssetNotFoundAtServer},
        {CS::ServerReponseTimedOut, DS::Timeout},
        {CS::UnableToConnectToServer, DS::Failure},
        {CS::UnableToProcessServerResponse, DS::Failure},
        {CS::UnknownResponseCode, DS::Failure},
        {CS::NotInitialized, DS::Failure},
        {static_cast<CS>(20), DS::Unknown},
        {static_cast<CS>(-1), DS::Unknown},
    };
    for (const auto& [from, to] : cases) {
        EXPECT_EQ(DM::ConvertToDownloadStatusFromCommunicationStatus(from), to) << static_cast<int>(from);
    }
}

TEST_F(DownloadManagerTest, RequestsAreFoundByIdentifierLocationSearchTextAndNumber) {
    int32_t byUrl = 0;
    int32_t search = 0;
    const CP::AssetPackage package = FilePackage("1601");
    ASSERT_EQ(AddByUrl(package, 1, &byUrl), LS::Success);
    ASSERT_EQ(mDownloads->AddSearchRequestUsingSearchString("Cone", Searcher(2), {}, search), LS::Success);
    // These lookups run before the first frame, so they also have to find requests that have not
    // been taken into the queue yet. Downloads and searches are numbered together, which lets one
    // number lookup serve both.
    EXPECT_EQ(mDownloads->FindDownloadRequestByAssetID("1601")->mUniqueID, byUrl);
    EXPECT_EQ(mDownloads->FindDownloadRequestByAssetURL(package.mServerLocation)->mUniqueID, byUrl);
    EXPECT_EQ(mDownloads->FindDownloadRequestByAssetSearchString("Cone")->mUniqueID, search);
    EXPECT_EQ(mDownloads->FindDownloadRequestByDownloadID(search)->mDownloadScope, DM::Scope::AssetSearch);
    EXPECT_EQ(mDownloads->FindDownloadRequestByAssetID(" "), nullptr);
    EXPECT_EQ(mDownloads->FindDownloadRequestByAssetSearchString("cone"), nullptr) << "exact comparison";
    mApp.Frames(1);
    // The request is still found after it has moved from waiting to the queue; the first frame has
    // started its fetch, since a package with a location skips the location request.
    EXPECT_EQ(mDownloads->FindDownloadRequestByAssetID("1601")->mState, RS::DownloadingAsset);
}

TEST_F(DownloadManagerTest, TheStartUpStepReportsTheManager) {
    // SetUp has already obtained the manager, so the step runs with one in place and must still
    // report success.
    DownloadManagerInitializationStep step;
    EXPECT_TRUE(step.Initialize());
    EXPECT_EQ(step.GetSuccessMessage(), "DownloadManager initialized");
    EXPECT_EQ(step.GetInitializationName(), InitializationStepEnum::DownloadManager);
}

}  // namespace
}  // namespace kelv
