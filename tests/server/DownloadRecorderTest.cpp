/*
 * Checks how a recorder tallies its entries, ages them, finds them and closes them with an
 * outcome. The tests keep shared pointers to the entries they add, so the effect of a recorder
 * call is read straight from the entry. Each test starts with its own recorder, and statistics are
 * read after an Update.
 */
#include "server/DownloadWorkflowRecorder.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace kelv {
namespace {

using Recorder = DownloadWorkflowRecorder;
using Final = Recorder::FinalState;

// The recorder and the test share one object, which is what lets the lookups be compared by
// address with get().
Recorder::RequestStatePtr Entry(const char* attribute, int32_t downloadID) {
    return std::make_shared<Recorder::RequestState>(attribute, downloadID);
}

TEST(DownloadRecorderTest, WaitingEntriesCountAsInitialStateAndEveryOutcomeInItsCounter) {
    Recorder recorder;
    for (int i = 0; i < 3; ++i) recorder.Add(Entry("a", i));
    recorder.Update(0.25f);
    // One counter is set on a default object and the whole is compared, not just that counter.
    Recorder::DownloadStats expected;
    expected.mNumInitialStateDownloads = 3;
    EXPECT_EQ(recorder.GetDownloadStats(), expected);

    Recorder outcomes;
    const std::vector<Final> states = {
        Final::Successful,     Final::NotFound,           Final::NotNeeded,
        Final::Cancelled,      Final::CommunicationError, Final::IncompletedPackage,
        Final::MissingPackage, Final::UnknownError,       Final::None};
    for (Final state : states) {
        auto entry = Entry("x", 1);
        // None means no outcome yet, so that entry is added untouched and stays waiting.
        if (state != Final::None) ASSERT_TRUE(entry->SetFinalState(state));
        outcomes.Add(entry);
    }
    outcomes.Add(nullptr);  // ignored
    outcomes.Update(0.f);
    const Recorder::DownloadStats stats = outcomes.GetDownloadStats();
    // Nine, not ten: the null added above takes no slot.
    EXPECT_EQ(outcomes.Downloads().size(), states.size());
    EXPECT_EQ(stats.mNumActiveDownloads, 0) << "never counted";
    EXPECT_EQ(stats.mNumSuccessfulDownloads, 1);
    EXPECT_EQ(stats.mNumNotFoundDownloads, 1);
    EXPECT_EQ(stats.mNumCancelledDownloads, 1);
    EXPECT_EQ(stats.mNumCommunicationErrorDownloads, 1);
    EXPECT_EQ(stats.mNumUnknownErrorDownloads, 1);
    // Five of the nine outcomes have a counter of their own; the other four land here, so 5 + 4
    // accounts for each stored entry once.
    EXPECT_EQ(stats.mNumInitialStateDownloads, 4) << "None, NotNeeded, IncompletedPackage, MissingPackage";

    Recorder::DownloadStats copy(&stats);
    EXPECT_EQ(copy, stats);
    // Copying from null resets the object to its defaults rather than leaving the old numbers.
    copy.CopyFrom(nullptr);
    EXPECT_EQ(copy, Recorder::DownloadStats());
}

TEST(DownloadRecorderTest, AnEntryStopsAgeingOnceItHasItsOutcome) {
    Recorder recorder;
    auto waiting = Entry("3101", 7);
    auto done = Entry("3102", 8);
    recorder.Add(waiting);
    recorder.Add(done);
    recorder.Update(0.25f);
    // Both entries have aged 0.25 by now. Closing the second one here freezes it, while the first
    // goes on to 0.25 + 0.5 + 0.125 = 0.875.
    ASSERT_TRUE(recorder.SetFirstDownloadIDFinalState(8, Final::Successful));
    recorder.Update(0.5f);
    recorder.Update(0.125f);
    EXPECT_FLOAT_EQ(waiting->mTimeSinceRequested, 0.875f);
    EXPECT_FLOAT_EQ(done->mTimeSinceRequested, 0.25f);
    EXPECT_TRUE(done->mComplete);
    EXPECT_TRUE(done->mStopUpdatingTime);
}

TEST(DownloadRecorderTest, LookUpsAndSettersTakeTheFirstMatchThatIsNotComplete) {
    Recorder recorder;
    auto first = Entry("3101", 7);
    // Same attribute and download ID as the first, so only the order of adding and completeness
    // can tell the two apart.
    auto second = Entry("3101", 7);
    auto blank = Entry("  ", 9);
    recorder.Add(first);
    recorder.Add(second);
    recorder.Add(blank);
    EXPECT_EQ(blank->mAttribute, "") << "a blank attribute is kept as empty";
    // Holds because the two entries are created back to back; building another one between them
    // would break it.
    EXPECT_EQ(second->mUniqueID, first->mUniqueID + 1);
    EXPECT_GT(first->mUniqueID, 100);

    EXPECT_EQ(recorder.FindAttribute("3101"), first.get());
    EXPECT_EQ(recorder.FindDownloadID(7), first.get());
    EXPECT_EQ(recorder.FindRecorderID(second->mUniqueID), second.get());
    EXPECT_EQ(recorder.FindAttribute(""), blank.get());
    EXPECT_EQ(recorder.FindAttribute("\t"), blank.get()) << "a blank argument matches the empty attribute";
    // Only an argument that is blank throughout is treated as empty; a trailing space on real text
    // is not trimmed.
    EXPECT_EQ(recorder.FindAttribute("3101 "), nullptr) << "exact text";

    // With the first entry complete, the NotComplete lookups below move on to the second.
    ASSERT_TRUE(recorder.SetFirstAttributeFinalState("3101", Final::NotFound));
    EXPECT_EQ(first->mFinalState, Final::NotFound);
    EXPECT_EQ(second->mFinalState, Final::None);
    EXPECT_EQ(recorder.FindAttributeNotComplete("3101"), second.get());
    EXPECT_EQ(recorder.FindDownloadIDNotComplete(7), second.get());
    // A recorder ID names a single entry, so once that one is complete there is nothing to fall
    // back on.
    EXPECT_EQ(recorder.FindRecorderIDNotComplete(first->mUniqueID), nullptr);

    ASSERT_TRUE(recorder.SetFirstAttributeFinalState(" ", Final::Cancelled));
    EXPECT_EQ(blank->mFinalState, Final::Cancelled);
    ASSERT_TRUE(recorder.SetFirstRecorderIDFinalState(second->mUniqueID, Final::Successful));
    EXPECT_EQ(second->mFinalState, Final::Successful);
    EXPECT_TRUE(recorder.SetFirstDownloadIDFinalState(12345, Final::Successful))
        << "true when nothing matched";
    EXPECT_TRUE(recorder.AreAnyInFinalState(Final::Cancelled));
    EXPECT_FALSE(recorder.AreAnyInFinalState(Final::UnknownError));
}

TEST(DownloadRecorderTest, SetAllReachesEveryIncompleteMatchAndAnUndefinedStateChangesNothing) {
    Recorder recorder;
    // Attribute "a" matches entries 0, 1 and 3; download ID 1 matches 0, 2 and 3. The overlap
    // shows which entries each call reaches.
    std::vector<Recorder::RequestStatePtr> entries = {Entry("a", 1), Entry("a", 2), Entry("b", 1),
                                                      Entry("a", 1)};
    for (const auto& entry : entries) recorder.Add(entry);
    // Closed beforehand so that both bulk setters below have a complete match to skip.
    ASSERT_TRUE(entries[3]->SetFinalState(Final::Successful));

    const auto undefined = static_cast<Final>(9);
    EXPECT_FALSE(recorder.SetAllAttributesFinalState("a", undefined));
    EXPECT_FALSE(recorder.SetAllDownlodaIDFinalState(1, undefined));
    EXPECT_FALSE(recorder.SetFirstAttributeFinalState("a", undefined));
    EXPECT_FALSE(recorder.SetFirstDownloadIDFinalState(1, undefined));
    EXPECT_FALSE(recorder.SetFirstRecorderIDFinalState(entries[0]->mUniqueID, undefined));
    EXPECT_FALSE(entries[0]->SetFinalState(undefined));
    EXPECT_FALSE(recorder.AreAnyInFinalState(undefined));
    // Entry 3 is left out because it was already closed above.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(entries[i]->mComplete) << i;

    ASSERT_TRUE(recorder.SetAllDownlodaIDFinalState(1, Final::CommunicationError));
    EXPECT_EQ(entries[0]->mFinalState, Final::CommunicationError);
    EXPECT_EQ(entries[1]->mFinalState, Final::None);
    EXPECT_EQ(entries[2]->mFinalState, Final::CommunicationError);
    EXPECT_EQ(entries[3]->mFinalState, Final::Successful) << "a complete entry keeps its outcome";
    // Of the three "a" entries only number 1 is still open, so it alone takes the new state.
    ASSERT_TRUE(recorder.SetAllAttributesFinalState("a", Final::MissingPackage));
    EXPECT_EQ(entries[1]->mFinalState, Final::MissingPackage);
    EXPECT_EQ(entries[0]->mFinalState, Final::CommunicationError);
}

}  // namespace
}  // namespace kelv
