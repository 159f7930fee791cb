/*
 * Drives an undo stack and a redo stack, held in one container, through pushes, pops, depth
 * changes and clearing. Most tests store shared pointers to integers, so an entry has both a
 * readable value and an identity that shows whether it was moved or copied. Each pop takes a flag:
 * on, the entry goes over to the opposite stack; off, it is discarded. The last test swaps in a
 * text container that overrides the emptiness check.
 */
#include "core/UndoRedoContainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kelv {
namespace {

using Entry = std::shared_ptr<int>;
using Container = UndoRedoContainer<Entry>;

Entry Make(int v) { return std::make_shared<int>(v); }

// Pops every undo entry without moving it, newest first.
std::vector<int> DrainUndo(Container& c) {
    // The loop ends because each pop takes one entry off. Passing true would also empty the undo
    // stack but would fill the redo stack, spoiling later redo counts.
    std::vector<int> values;
    while (c.UndoCount() > 0) {
        values.push_back(*c.PopUndo(false));
    }
    return values;
}

TEST(UndoRedoContainer, PopsGiveTheNewestEntryAndCanMoveItToTheOtherStack) {
    Container c;
    c.PushUndo(Make(1));
    c.PushUndo(Make(2));
    // Entry 2 crosses to redo and back, so the counts go from 2 and 0 to 1 and 1, then to 2 and 0.
    Entry e = c.PopUndo(true);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(*e, 2);
    EXPECT_EQ(c.UndoCount(), 1);
    EXPECT_EQ(c.RedoCount(), 1);
    Entry r = c.PopRedo(true);
    EXPECT_EQ(r, e);  // the same entry, not a copy
    EXPECT_EQ(c.UndoCount(), 2);
    EXPECT_EQ(c.RedoCount(), 0);
    EXPECT_EQ(*c.PopUndo(false), 2);
    EXPECT_EQ(c.RedoCount(), 0);  // the flag off drops it
}

TEST(UndoRedoContainer, EmptyEntriesAreNeverStoredOrReturned) {
    Container c;
    c.PushUndo(nullptr);
    c.PushRedo(nullptr);
    EXPECT_EQ(c.UndoCount(), 0);
    EXPECT_EQ(c.RedoCount(), 0);
    // The flag is on, yet the opposite stack must stay at 0: an empty result must not be pushed
    // across.
    EXPECT_EQ(c.PopUndo(true), nullptr);  // an empty stack
    EXPECT_EQ(c.RedoCount(), 0);
    EXPECT_EQ(c.PopRedo(true), nullptr);
    EXPECT_EQ(c.UndoCount(), 0);
}

TEST(UndoRedoContainer, EachStackDropsItsOldestEntryBeyondTheDepth) {
    Container c;
    EXPECT_EQ(c.GetMaxDepth(), 100);
    for (int i = 1; i <= 101; ++i) {
        c.PushUndo(Make(i));
    }
    EXPECT_EQ(c.UndoCount(), 100);
    const std::vector<int> values = DrainUndo(c);
    EXPECT_EQ(values.front(), 101);
    EXPECT_EQ(values.back(), 2);  // the first push was dropped

    // A pop that moves an entry trims the receiving stack too.
    c.SetMaxDepth(2);
    // Redo holds 10 and 11, already the full depth of 2. Moving 12 across makes three, so 10 goes
    // and 12, then 11, come back.
    c.PushRedo(Make(10));
    c.PushRedo(Make(11));
    c.PushUndo(Make(12));
    c.PopUndo(true);
    EXPECT_EQ(c.RedoCount(), 2);
    EXPECT_EQ(*c.PopRedo(false), 12);
    EXPECT_EQ(*c.PopRedo(false), 11);
}

TEST(UndoRedoContainer, SettingTheDepthTrimsBothStacksToTheNewestAndIgnoresNonPositive) {
    Container c;
    // Undo gets 1 to 50 and redo 101 to 150, so a value shows which stack it came from. After the
    // trim to 10, undo keeps 41 to 50 and redo 141 to 150.
    for (int i = 1; i <= 50; ++i) {
        c.PushUndo(Make(i));
        c.PushRedo(Make(100 + i));
    }
    c.SetMaxDepth(0);
    c.SetMaxDepth(-5);
    EXPECT_EQ(c.GetMaxDepth(), 100);
    EXPECT_EQ(c.UndoCount(), 50);

    c.SetMaxDepth(10);
    EXPECT_EQ(c.UndoCount(), 10);
    EXPECT_EQ(c.RedoCount(), 10);
    EXPECT_EQ(*c.PopRedo(false), 150);
    const std::vector<int> values = DrainUndo(c);
    EXPECT_EQ(values, (std::vector<int>{50, 49, 48, 47, 46, 45, 44, 43, 42, 41}));

    c.ClearAll();
    EXPECT_EQ(c.RedoCount(), 0);
}

// A subclass may say what else counts as empty.
class TextContainer : public UndoRedoContainer<std::string> {
public:
    bool IsNullOrEquivalent(const std::string& value) const override { return value.empty() || value == "-"; }
};

TEST(UndoRedoContainer, ASubclassDecidesWhatCountsAsEmpty) {
    TextContainer c;
    c.PushUndo("-");
    c.PushUndo("");
    c.PushUndo("stroke");
    EXPECT_EQ(c.UndoCount(), 1);
    EXPECT_EQ(c.PopUndo(false), "stroke");
    EXPECT_EQ(c.PopUndo(false), "");
}

}  // namespace
}  // namespace kelv
