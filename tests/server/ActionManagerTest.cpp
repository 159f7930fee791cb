/*
 * Drives the action queue through an engine stepped by hand and checks what is posted, what stays
 * queued and what the saved file holds. The fixture swaps the outgoing sender for a fake that
 * keeps each post with its answer handler, so a test decides when and how the server replies.
 * Sending and rewriting the file happen at a tick, while an answer acts at once, so the tests
 * alternate frames, answers and file reads. A new engine over the same data folder stands for the
 * next run of the app. Bare records, the real server client and the start-up step are tested
 * without the fixture.
 */
#include "core/VDateTime.h"
#include "platform/scene/Engine.h"
#include "platform/storage/SaveFile.h"
#include "server/ActionManager.h"
#include "server/UserState.h"
#include "tests/server/CommsTestSupport.h"
#include "tests/server/ServerTestSupport.h"

#include <any>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kelv {
namespace {

using Code = ActionManager::ActionCodeEnum;
using Action = ActionManager::Action;
using kelv::servertest::kTestLocalFilePassword;

constexpr const char* kActionsFile = "QLMSActions.qzv";
// A saved action belongs to the user whose digest it carries. A transfer names one digest, so two
// owners are enough to show whose actions move and whose stay.
constexpr const char* kMine = "0b1e5bb5d7c8d0b6a4f1c0e0aa11aa11";
constexpr const char* kTheirs = "77de68daecd823babbb58edb1c8e14d7";

// What the server client would do: each post is kept with its answer handler until the test
// answers it.
struct FakeServer {
    struct Post {
        CommunicationPackages::ActionRequest request;
        ActionManager::ActionAnswerHandler answer;
        std::any userData;
    };
    std::vector<Post> posts;
    // Makes the sender report failure before the post is kept. AnswerAll(false) differs: there the
    // post went out and the server turned it down.
    bool refuseToSend = false;

    void Install() {
        // The sender is held statically and captures this fake, so it survives an engine restart
        // but has to be cleared before the fake is destroyed.
        ActionManager::SetActionSender([this](const CommunicationPackages::ActionRequest& request,
                                              ActionManager::ActionAnswerHandler answer, std::any userData) {
            if (refuseToSend) return false;
            posts.push_back({request, std::move(answer), std::move(userData)});
            return true;
        });
    }
    // Answers every post not yet answered.
    void AnswerAll(bool accepted) {
        std::vector<Post> pending;
        // The list is emptied before any handler runs, because a handler that led to a new post
        // would otherwise grow the vector being looped over. It also means posts holds just those
        // still waiting for an answer.
        pending.swap(posts);
        for (Post& post : pending) post.answer(accepted, post.userData);
    }
    std::vector<std::string> Targets() const {
        std::vector<std::string> out;
        for (const Post& post : posts) out.push_back(post.request.mActionTarget);
        return out;
    }
};

struct FileAction {
    std::string code, utc, target, local, digest;
};

// Slices the packed text by position, skipping the T at index 8: "20240312T173000Z" becomes
// "2024-03-12T17:30:00Z". No time zone is converted; universal only decides whether the closing Z
// is written.
std::string Iso(const DateTime& dateTime, bool universal) {
    const std::string p = VDateTime::PackDateUTCTime(dateTime);
    return p.substr(0, 4) + "-" + p.substr(4, 2) + "-" + p.substr(6, 2) + "T" + p.substr(9, 2) + ":" +
           p.substr(11, 2) + ":" + p.substr(13, 2) + (universal ? "Z" : "");
}

DateTime DaysAgo(double days) {
    // The cast cuts to whole seconds before scaling to ticks: 0.5 days gives 43200 s and 31 days
    // gives 2678400 s.
    return DateTime{ActionManager::LocalNow().mTicks -
                    static_cast<int64_t>(days * 86400.0) * DateTime::TicksPerSecond};
}

class ActionManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mServer.Install();
        Start();
    }
    void TearDown() override {
        // Both hooks are static and outlive the test, while the sender points at mServer and a
        // clock may point at a test's local variable.
        ActionManager::SetActionSender(nullptr);
        ActionManager::SetWallClock(nullptr);
    }
    // A run of the app over the data folder, the user signed in and online.
    void Start() {
        // The old engine has to be gone before the new one is built, and the pointers below are
        // fetched again because the last run's manager went with it. mServer is left alone, so
        // unanswered posts of the earlier run stay in its list.
        mEngine.reset();
        mEngine = std::make_unique<Engine>();
        mUser = UserState::Instance();
        mUser->SetLoggedIn(true);
        mUser->SetWorkingOnline(true);
        mActions = ActionManager::Instance();
        ASSERT_NE(mActions, nullptr);
    }
    // Frames of 0.125 s: the tick comes every ten frames, the first in the second frame.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) mEngine->Step(0.125f);
    }
    // Ten frames make 1.25 s, one whole tick period, so one tick falls within them wherever the
    // count starts.
    void Tick() { Frames(10); }

    void Record(Code code, const std::string& target, const std::string& digest = kMine) {
        Action action;
        action.SetActionCode(code);
        action.SetActionTarget(target);
        action.SetActionUTCDateTime(ActionManager::UtcNow());
        action.SetCreationLocalDateTime(ActionManager::LocalNow());
        action.SetUsernameMD5Hash(digest);
        mActions->AddActionToSendQueue(&action);
    }

    std::string FilePath() const { return mFolder.File(kActionsFile); }
    // The layout is version, count, then five texts per action; ReadFile relies on the same order.
    // A count of -1 writes the true number, while passing 7 with two actions makes a header that
    // promises more than follows.
    void WriteFile(int32_t version, const std::vector<FileAction>& actions, int32_t count = -1) {
        storage::SaveFileWriter writer(storage::SaveFileOptions::Encrypted(kTestLocalFilePassword));
        writer.WriteInt32(version);
        writer.WriteInt32(count >= 0 ? count : static_cast<int32_t>(actions.size()));
        for (const FileAction& a : actions) {
            for (const std::string* text : {&a.code, &a.utc, &a.target, &a.local, &a.digest})
                writer.WriteText(*text);
        }
        ASSERT_EQ(writer.Save(FilePath()), storage::SaveFileResult::Ok);
    }
    // These checks are EXPECT because gtest's ASSERT macros need a function that returns void.
    // AtEnd shows that nothing follows the counted actions.
    std::vector<FileAction> ReadFile() const {
        storage::SaveFileReader reader(storage::SaveFileOptions::Encrypted(kTestLocalFilePassword));
        EXPECT_EQ(reader.Open(FilePath()), storage::SaveFileResult::Ok);
        int32_t version = 0, count = 0;
        EXPECT_TRUE(reader.ReadInt32(version) && reader.ReadInt32(count));
        EXPECT_EQ(version, 1);
        std::vector<FileAction> out(static_cast<size_t>(count));
        for (FileAction& a : out) {
            for (std::string* text : {&a.code, &a.utc, &a.target, &a.local, &a.digest})
                EXPECT_TRUE(reader.ReadText(*text));
        }
        EXPECT_TRUE(reader.AtEnd());
        return out;
    }
    static std::vector<std::string> Targets(const std::vector<FileAction>& actions) {
        std::vector<std::string> out;
        for (const FileAction& a : actions) out.push_back(a.target);
        return out;
    }
    // Both texts hold the same clock reading, the first merely marked with a Z. Use these records
    // to check target, code, owner or age, not an exact UTC time.
    FileAction Saved(const std::string& target, double daysOld, const std::string& digest = kMine) const {
        const DateTime local = DaysAgo(daysOld);
        return {"OpenedFile", Iso(local, true), target, Iso(local, false), digest};
    }

    // Members are destroyed in reverse order, so the engine goes before the fake server, the log
    // capture and the data folder.
    kelv::servertest::TestDataFolder mFolder;
    kelv::servertest::CapturedLog mLog;
    FakeServer mServer;
    std::unique_ptr<Engine> mEngine;
    UserState* mUser = nullptr;
    ActionManager* mActions = nullptr;
};

using Texts = std::vector<std::string>;

// ---------------------------------------------------------------------------------------------
// Posting

TEST_F(ActionManagerTest, ActionsArePostedAtTheTickWhileSignedInAndLeaveTheFileOnceAccepted) {
    Record(Code::OpenedFile, "3101");
    Record(Code::ClosedFile, "3101");
    Frames(1);
    EXPECT_TRUE(mServer.posts.empty());
    Frames(1);  // the first tick
    ASSERT_EQ(mServer.posts.size(), 2u);
    EXPECT_EQ(mServer.posts[0].request.mActionCode, Code::OpenedFile);
    EXPECT_EQ(mServer.posts[1].request.mActionCode, Code::ClosedFile);
    EXPECT_EQ(mServer.posts[0].request.mPackedActionDateTime.size(), 16u);  // "yyyyMMddTHHmmssZ"
    EXPECT_EQ(Targets(ReadFile()), (Texts{"3101", "3101"}));                // written before they went out

    Tick();  // unanswered: still in the file
    EXPECT_EQ(ReadFile().size(), 2u);
    // The answer takes the actions off the sent list at once, but the file still holds them until
    // the next tick rewrites it.
    mServer.AnswerAll(true);
    EXPECT_EQ(mActions->GetNumSentActions(), 0u);
    Tick();
    EXPECT_TRUE(ReadFile().empty());
    EXPECT_TRUE(mServer.posts.empty());  // accepted actions are not posted again
}

TEST_F(ActionManagerTest, ARefusedActionIsPostedAgainAtTheNextTickAfterEveryRefusal) {
    Record(Code::OpenedFile, "3101");
    Frames(2);
    for (int attempt = 0; attempt < 3; ++attempt) {
        // One target also shows that the action was not posted twice, since AnswerAll emptied the
        // list before the tick. The third refusal leads to a fourth post, which the accepting
        // answer after the loop settles.
        ASSERT_EQ(mServer.Targets(), Texts{"3101"}) << attempt;
        mServer.AnswerAll(false);  // a 500, say
        Tick();
    }
    mServer.AnswerAll(true);
    Tick();
    EXPECT_TRUE(mServer.posts.empty());
}

TEST_F(ActionManagerTest, AnActionThatCannotBeSentIsLoggedAndTriedAgain) {
    mServer.refuseToSend = true;
    Record(Code::OpenedFile, "3101");
    Frames(2);
    EXPECT_TRUE(mLog->Contains("ActionManager.DispatchActionEvents: Send failture."));
    // The action is back among those waiting, so the next tick can send it without any answer
    // having arrived.
    EXPECT_EQ(mActions->GetNumActionsToBeQueued(), 1u);
    mServer.refuseToSend = false;
    Tick();
    EXPECT_EQ(mServer.Targets(), Texts{"3101"});
}

TEST_F(ActionManagerTest, SignedOutOrOfflineTheQueueGrowsAndTheFileKeepsTheNewest2000) {
    mUser->SetWorkingOnline(false);
    Record(Code::DidSomething, "trivial");  // refused while offline
    // With 2500 recorded and 2000 kept, the oldest 500 fall away and the file runs from "500" to
    // "2499". The undefined code, recorded last, would show up at the back of the file; the
    // trivial action, recorded first, would raise the final post count to 2501.
    for (int i = 0; i < 2500; ++i) Record(Code::OpenedFile, std::to_string(i));
    Record(static_cast<Code>(55), "undefined");  // never recorded
    Frames(2);
    EXPECT_TRUE(mServer.posts.empty());
    const std::vector<FileAction> saved = ReadFile();
    ASSERT_EQ(saved.size(), 2000u);
    EXPECT_EQ(saved.front().target, "500");
    EXPECT_EQ(saved.back().target, "2499");

    mUser->SetWorkingOnline(true);
    // Each condition is tested alone: being online while signed out is still not enough to send.
    mUser->SetLoggedIn(false);
    Tick();
    EXPECT_TRUE(mServer.posts.empty());
    mUser->SetLoggedIn(true);
    Tick();
    // The limit of 2000 applies to the file; the queue in memory kept all 2500.
    EXPECT_EQ(mServer.posts.size(), 2500u);
}

TEST_F(ActionManagerTest, WithSendAllOffATrivialActionInsideTheQuietTimeIsDropped) {
    mActions->SetSendAllActions(false);
    Record(Code::DidSomething, "trivial");
    Record(Code::OpenedFile, "3101");
    Frames(2);
    EXPECT_EQ(mServer.Targets(), Texts{"3101"});
    // The posted action is in the sent list, which this sum leaves out, so zero means the trivial
    // one was dropped and not just held back.
    EXPECT_EQ(mActions->GetNumQueuedActions() + mActions->GetNumActionsToBeQueued(), 0u);
}

// ---------------------------------------------------------------------------------------------
// The file

TEST_F(ActionManagerTest, SavedActionsLoadOnlyWhenRecentNamedDatedAndOwned) {
    FileAction badCode = Saved("bad code", 1);
    badCode.code = "Jumped";
    FileAction badDate = Saved("bad date", 1);
    badDate.local = "yesterday";
    FileAction byNumber = Saved("by number", 1);
    byNumber.code = "201";
    // The 31 and 33 day records lie on either side of the age limit. An empty digest, an unknown
    // code name or an unreadable local time drops that one record and loading goes on, which is
    // why the last record still arrives. A code may also be stored as a number: 201 is read as
    // ClosedFile.
    WriteFile(1, {Saved("31 days", 31), Saved("33 days", 33), Saved("no digest", 1, ""), badCode, badDate,
                  byNumber});
    Start();
    Frames(1);
    EXPECT_EQ(mActions->GetNumStoredActions(), 2u);
    // The file is loaded by the first frame and the first tick comes in the second, so a transfer
    // between the two is in time for that tick.
    mActions->TransferUserActionsFromStorageToQueue(kMine);
    Frames(1);
    ASSERT_EQ(mServer.Targets(), (Texts{"31 days", "by number"}));
    EXPECT_EQ(mServer.posts[1].request.mActionCode, Code::ClosedFile);
}

TEST_F(ActionManagerTest, BrokenOrForeignFilesLoadNothingOrWhatCameBeforeTheBreak) {
    struct Case {
        const char* name;
        std::function<void()> write;
        size_t stored;
        // Null when the case checks nothing in the log.
        const char* logged;
    };
    const Case cases[] = {
        {"version 2", [&] { WriteFile(2, {Saved("a", 1)}); }, 0, nullptr},
        {"a count above what follows",
         [&] {
             // The header promises seven actions; the two that can be read are kept when the
             // reader runs out.
             WriteFile(1, {Saved("a", 1), Saved("b", 1)}, 7);
         },
         2, "ActionManager.LoadSavedActionsFromDisk.2: Reader create error ["},
        {"another password",
         [&] {
             storage::SaveFileWriter writer(storage::SaveFileOptions::Encrypted("SomeoneElse#9876"));
             writer.WriteInt32(1);
             ASSERT_EQ(writer.Save(FilePath()), storage::SaveFileResult::Ok);
         },
         0, "ActionManager.LoadSavedActionsFromDisk.1: Reader create error ["},
        {"no file", [&] { ASSERT_TRUE(storage::SaveFile::Remove(FilePath())); }, 0,
         "ActionManager.LoadSavedActionsFromDisk.3: File does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.write();
        // Cleared after the write and before the restart, so a match can only come from this
        // case's own run. The cases share one file path, and the last one removes what an earlier
        // one wrote.
        mLog->Clear();
        Start();
        Frames(1);
        EXPECT_EQ(mActions->GetNumStoredActions(), c.stored);
        if (c.logged) EXPECT_TRUE(mLog->Contains(c.logged));
    }
}

TEST_F(ActionManagerTest, OtherUsersSavedActionsStayStoredUnsentAndInTheFileAcrossRewrites) {
    WriteFile(1, {Saved("theirs 1", 2, kTheirs), Saved("mine", 2, kMine), Saved("theirs 2", 1, kTheirs)});
    Start();
    Record(Code::OpenedFile, "new");
    Frames(1);
    mActions->TransferUserActionsFromStorageToQueue(kMine);
    Frames(1);
    // The user's own saved action goes ahead of what was recorded this run.
    EXPECT_EQ(mServer.Targets(), (Texts{"mine", "new"}));
    mServer.AnswerAll(true);
    Tick();
    // The accepted actions are gone, so what is left shows that a rewrite carries another user's
    // stored actions along, in their old order.
    EXPECT_EQ(Targets(ReadFile()), (Texts{"theirs 1", "theirs 2"}));

    // The next run still has them, for when their user signs in.
    Start();
    // Two frames already include the first tick, so the transfer below is served by the next one,
    // ten frames later.
    Frames(2);
    EXPECT_EQ(mActions->GetNumStoredActions(), 2u);
    mActions->TransferUserActionsFromStorageToQueue(kTheirs);
    Tick();
    EXPECT_EQ(mServer.Targets(), (Texts{"theirs 1", "theirs 2"}));
}

TEST_F(ActionManagerTest, TheFileRoundTripsEveryValueToTheSecond) {
    // The fixed clock stays set through the restart, so the saved action has no age in the second
    // run and cannot be dropped as too old.
    ActionManager::SetWallClock([] {
        DateTime t;
        VDateTime::TryParseDateTime("2031-03-12T17:30:45Z", t);
        return t;
    });
    Record(Code::ViewedFile, "3101");
    Frames(2);
    const std::vector<FileAction> saved = ReadFile();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].code, "ViewedFile");
    EXPECT_EQ(saved[0].utc, "2031-03-12T17:30:45Z");
    // Only the length is checked here: 19 characters fit yyyy-MM-ddTHH:mm:ss, with no zone mark.
    EXPECT_EQ(saved[0].local.size(), 19u);
    EXPECT_EQ(saved[0].digest, kMine);

    Start();
    Frames(1);
    mActions->TransferUserActionsFromStorageToQueue(kMine);
    Frames(1);
    ASSERT_EQ(mServer.posts.size(), 2u);  // the first run's post, and the second run's
    EXPECT_EQ(mServer.posts[1].request.mPackedActionDateTime, "20310312T173045Z");
    EXPECT_EQ(mServer.posts[1].request.mActionCode, Code::ViewedFile);
}

TEST_F(ActionManagerTest, DeleteSavedActionsRemovesTheFile) {
    Record(Code::OpenedFile, "3101");
    Frames(2);
    ASSERT_TRUE(storage::SaveFile::Exists(FilePath()));
    mActions->DeleteSavedActions();
    EXPECT_FALSE(storage::SaveFile::Exists(FilePath()));
    mActions->DeleteSavedActions();  // nothing there: nothing to report
}

// ---------------------------------------------------------------------------------------------
// Answers, records, idle check

TEST_F(ActionManagerTest, AnswersWithoutAnIdentifierOrAfterTheManagerIsGoneDoNothing) {
    Record(Code::OpenedFile, "3101");
    Frames(2);
    ASSERT_EQ(mServer.posts.size(), 1u);
    // The first value carries the target instead of the identifier and the second carries nothing,
    // so neither finds the action and it still counts as sent.
    mActions->HandleActionResponse(false, std::any(std::string("3101")));
    mActions->HandleActionResponse(false, std::any());
    EXPECT_EQ(mActions->GetNumSentActions(), 1u);
    ActionManager::ActionAnswerHandler late = mServer.posts[0].answer;
    const std::any userData = mServer.posts[0].userData;
    // From here mActions dangles and there is nothing left to count. The test passes by getting
    // through the late call, which must not reach into the destroyed manager.
    mEngine.reset();
    late(false, userData);  // the manager is gone
}

TEST(ActionRecord, CopiesTakeEveryValueButTheIdentifier) {
    Action source;
    source.SetActionCode(Code::OpenedFile);
    source.SetActionTarget("3101");
    DateTime utc;
    ASSERT_TRUE(VDateTime::TryParseDateTime("2024-03-12T17:30:00Z", utc));
    source.SetActionUTCDateTime(utc);
    source.SetCreationLocalDateTime(utc);
    source.SetTimeSentInSeconds(4.5f);
    source.SetUsernameMD5Hash(kMine);
    EXPECT_EQ(source.GetPackedActionUTCDateTime(), "20240312T173000Z");
    EXPECT_EQ(Action::PackLocalDateTime(utc), "20240312173000");
    EXPECT_EQ(Action::PackLocalDateTime(DateTime{-1}), "");

    const Action copy(&source);
    // Identifiers are handed out one after another, so this holds only while no other Action is
    // built between source and copy.
    EXPECT_EQ(copy.GetUniqueID(), source.GetUniqueID() + 1);
    EXPECT_EQ(copy.GetActionTarget(), "3101");
    EXPECT_EQ(copy.GetPackedActionUTCDateTime(), "20240312T173000Z");
    EXPECT_EQ(copy.GetTimeSentInSeconds(), 4.5f);
    EXPECT_EQ(copy.GetUsernameMD5Hash(), kMine);
    CommunicationPackages::ActionRequest request;
    copy.FillActionRequest(request);
    EXPECT_EQ(request.mActionCode, Code::OpenedFile);
    EXPECT_EQ(request.mActionTarget, "3101");
    EXPECT_EQ(request.mPackedActionDateTime, "20240312T173000Z");

    Action reset(&source);
    reset.Reset();
    EXPECT_EQ(reset.GetActionCode(), Code::Unknown);
    // A reset date is not an empty text: it packs as midnight on the first day of year 1. A
    // negative tick count, as above, is what gives an empty text.
    EXPECT_EQ(reset.GetPackedActionUTCDateTime(), "00010101T000000Z");
    EXPECT_TRUE(ActionManager::IsActionTrivial(Code::DidSomething));
    EXPECT_TRUE(ActionManager::IsActionTrivial(static_cast<Code>(55)));
    EXPECT_FALSE(ActionManager::IsActionTrivial(Code::ClosedFile));
}

TEST_F(ActionManagerTest, TheUserTimesOutFourHoursAfterTheLastSignInActivity) {
    DateTime now;
    ASSERT_TRUE(VDateTime::TryParseDateTime("2024-06-01T08:00:00Z", now));
    // Captured by reference, so changing now moves the manager's clock.
    ActionManager::SetWallClock([&now] { return now; });
    mActions->RegisterUserAction();
    // 14400 s is four hours. Exactly at the limit the user still counts as active; one second more
    // is too long.
    now.mTicks += 14400 * DateTime::TicksPerSecond;
    EXPECT_FALSE(mActions->IsUserTimedOut());
    now.mTicks += DateTime::TicksPerSecond;
    EXPECT_TRUE(mActions->IsUserTimedOut());
    mActions->RegisterUserAction();
    EXPECT_FALSE(mActions->IsUserTimedOut());
}

// The real server client over the fake transport: what goes on the wire, and what a 500 and a 200 do.
TEST(ActionManagerOverTheServerClient, ActionsArePostedAsJsonAndOnlyA200TakesThemOffTheQueue) {
    kelv::testing::CommsApp app;
    app.SignIn();
    // With no sender set, the manager posts through the real server client, which CommsApp has
    // given a fake transport.
    ActionManager::SetActionSender(nullptr);
    ActionManager* actions = ActionManager::Instance();
    ASSERT_NE(actions, nullptr);
    Action action;
    action.SetActionCode(Code::OpenedFile);
    action.SetActionTarget("3101");
    DateTime utc;
    ASSERT_TRUE(VDateTime::TryParseDateTime("2024-03-12T17:30:00Z", utc));
    action.SetActionUTCDateTime(utc);
    action.SetCreationLocalDateTime(ActionManager::LocalNow());
    action.SetUsernameMD5Hash(kMine);
    actions->AddActionToSendQueue(&action);

    auto posts = [&app] {
        size_t count = 0;
        for (const auto& sent : app.Fake().Requests()) count += sent.mUrl.ends_with("/actions") ? 1 : 0;
        return count;
    };
    auto framesUntilPost = [&](size_t count) {
        // At most 40 frames, or 5 s, so a post that never comes fails the test instead of hanging
        // it. The equality below also fails if more posts went out than expected.
        for (int i = 0; i < 40 && posts() < count; ++i) app.Frames(1, 0.125f);
        return posts() == count;
    };
    ASSERT_TRUE(framesUntilPost(1));
    // A reference into the transport's own list. Its last use is the reply with 500, before
    // another frame can add a request.
    const auto& first = app.LastSent();
    EXPECT_EQ(first.mMethod, HttpMethod::Post);
    EXPECT_EQ(first.mUrl, std::string(kelv::testing::kApiBase) + "/actions");
    EXPECT_EQ(first.mBody,
              R"({"actionCode":"OpenedFile","actionTarget":"3101","actionDateTime":"20240312T173000Z"})");
    ASSERT_NE(first.FindHeader("Authorization"), nullptr);
    EXPECT_EQ(first.FindHeader("Authorization")->mValue, kelv::testing::kSessionToken);

    ASSERT_TRUE(app.Fake().Complete(first.mId, FakeHttpTransport::Reply(500, "")));
    ASSERT_TRUE(framesUntilPost(2));  // refused: posted again
    ASSERT_TRUE(app.Fake().Complete(app.LastSent().mId, FakeHttpTransport::Reply(200, "")));
    // 24 frames are 3 s, long enough for two more ticks, so an action still queued would have been
    // posted a third time.
    app.Frames(24, 0.125f);
    EXPECT_EQ(posts(), 2u);
    EXPECT_EQ(
        actions->GetNumSentActions() + actions->GetNumQueuedActions() + actions->GetNumActionsToBeQueued(),
        0u);
}

TEST(ActionManagerStep, TheStartUpStepReportsTheManager) {
    kelv::servertest::TestDataFolder folder;
    Engine engine;
    ActionManagerInitializationStep step;
    ASSERT_TRUE(step.Initialize());
    EXPECT_EQ(step.GetSuccessMessage(), "ActionManager initialized");
}

}  // namespace
}  // namespace kelv
