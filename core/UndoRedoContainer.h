#pragma once
// Two bounded stacks of entries for undo and redo, newest entry first. T is a handle type (a
// shared pointer, typically) whose default value is the empty entry; a subclass may redefine what
// counts as empty. Each stack keeps at most MaxDepth entries and drops its oldest beyond that.

#include <list>
#include <utility>

namespace kelv {

template <class T>
class UndoRedoContainer {
public:
    static constexpr int DefaultMaxDepth = 100;

    UndoRedoContainer() = default;
    virtual ~UndoRedoContainer() = default;

    // The empty value of T, returned by a pop that has nothing to give.
    virtual T GetNullOrEquivalent() const { return T{}; }
    // True for the empty value: a null handle, or a value equal to T{}.
    virtual bool IsNullOrEquivalent(const T& value) const {
        if constexpr (requires { value == nullptr; }) {
            return value == nullptr;
        } else {
            return value == T{};
        }
    }

    int GetMaxDepth() const { return mMaxDepth; }
    // Ignores a depth of 0 or less; otherwise trims both stacks from their oldest end.
    void SetMaxDepth(int depth) {
        if (depth <= 0) {
            return;
        }
        mMaxDepth = depth;
        Trim(mUndoStack);
        Trim(mRedoStack);
    }

    // An empty entry is ignored.
    void PushUndo(const T& entry) { Push(mUndoStack, entry); }
    void PushRedo(const T& entry) { Push(mRedoStack, entry); }

    // The newest undo entry, removed; with the flag set it goes first on the redo stack. The
    // empty value when the stack is empty or its newest entry is empty.
    T PopUndo(bool pushOnRedoStack) { return Pop(mUndoStack, mRedoStack, pushOnRedoStack); }
    T PopRedo(bool pushOnUndoStack) { return Pop(mRedoStack, mUndoStack, pushOnUndoStack); }

    void ClearUndo() { mUndoStack.clear(); }
    void ClearRedo() { mRedoStack.clear(); }
    void ClearAll() {
        ClearUndo();
        ClearRedo();
    }
    int UndoCount() const { return static_cast<int>(mUndoStack.size()); }
    int RedoCount() const { return static_cast<int>(mRedoStack.size()); }

private:
    void Trim(std::list<T>& stack) {
        while (static_cast<int>(stack.size()) > mMaxDepth) {
            stack.pop_back();
        }
    }

    void Push(std::list<T>& stack, const T& entry) {
        if (IsNullOrEquivalent(entry)) {
            return;
        }
        stack.push_front(entry);
        Trim(stack);
    }

    T Pop(std::list<T>& from, std::list<T>& to, bool pushOnOther) {
        if (from.empty()) {
            return GetNullOrEquivalent();
        }
        T entry = std::move(from.front());
        from.pop_front();
        if (IsNullOrEquivalent(entry)) {
            return GetNullOrEquivalent();
        }
        if (pushOnOther) {
            to.push_front(entry);
            Trim(to);
        }
        return entry;
    }

    std::list<T> mUndoStack;  // newest first
    std::list<T> mRedoStack;  // newest first
    int mMaxDepth = DefaultMaxDepth;
};

}  // namespace kelv
