#pragma once
// Dropdown: a list of text options with one chosen (the value, -1 for none) shown in a caption.
//
// The value is always -1 or the index of an option: setting it clamps it into -1..count-1, and
// with no options it is -1. SetValue raises OnValueChanged when the value changes;
// SetValueWithoutNotify never does. The caption shows the chosen option's text (empty for none)
// after every change of the value or the options; code may write the caption and the item text
// itself afterwards.
//
// A click opens the list: a blocker over the whole screen and one row per option below the
// drop-down, both added as the last children of the root canvas so they draw on top. Choosing a
// row sets the value (with the event) and closes the list; a press anywhere else only closes it.

#include "platform/scene/SceneObject.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEvent.h"

#include <string>
#include <vector>

namespace kelv {

class Dropdown : public Selectable, public PointerClickHandler {
public:
    const std::vector<std::string>& GetOptions() const { return mOptions; }
    // Empties the list; the value becomes -1. Silent.
    void ClearOptions();
    // Appends; the value stays. Silent.
    void AddOptions(const std::vector<std::string>& options);

    int GetValue() const { return mValue; }
    void SetValue(int value);
    void SetValueWithoutNotify(int value);
    // Writes the caption from the value now.
    void RefreshShownValue();

    const Ref<Text>& GetCaptionText() const { return mCaptionText; }
    void SetCaptionText(Ref<Text> caption);
    // The label style of the list's rows (font size and colour are copied from it).
    const Ref<Text>& GetItemText() const { return mItemText; }
    void SetItemText(Ref<Text> item) { mItemText = std::move(item); }

    UiEvent<int> OnValueChanged;

    // [SECTION] The open list
    bool IsExpanded() const { return static_cast<bool>(mList); }
    void Show();
    void Hide();
    // The row objects while the list is open, in option order.
    std::vector<SceneObject*> GetItemObjects() const;

    void OnPointerClick(const PointerEventData& event) override;

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    int Clamp(int value) const;
    void Choose(int index);

    std::vector<std::string> mOptions;
    int mValue = -1;
    Ref<Text> mCaptionText;
    Ref<Text> mItemText;
    Ref<SceneObject> mBlocker;
    Ref<SceneObject> mList;
};

}  // namespace kelv
