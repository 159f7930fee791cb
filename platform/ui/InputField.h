#pragma once
// InputField: a line of text the user types into.
//
// Editing begins when the field is pressed or selected while interactable, or by
// ActivateInputField, and ends when the selection moves away, on a return, when the field is
// disabled, or by DeactivateInputField. While it is edited, the frame's typed text (Input) is
// appended and a backspace removes the last character.
//
// The label shows the text, or in password entry one '*' per character, so the clear text of a
// password never reaches a label (nor a renderer). The placeholder is shown exactly while the text
// is empty. The label follows every change of the text or the entry type at once.

#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <string>

namespace kelv {

class InputField : public Selectable, public PointerDownHandler {
public:
    enum class ContentType { Standard, Password };
    static constexpr char kAsteriskChar = '*';

    // The text as typed (UTF-8). Setting it from code is silent.
    const std::string& GetText() const { return mText; }
    void SetText(const std::string& text);

    ContentType GetContentType() const { return mContentType; }
    void SetContentType(ContentType type);

    const Ref<Text>& GetTextComponent() const { return mTextComponent; }
    void SetTextComponent(Ref<Text> label);
    const Ref<Graphic>& GetPlaceholder() const { return mPlaceholder; }
    void SetPlaceholder(Ref<Graphic> placeholder);

    // Being edited: typed text goes here.
    bool IsBeingEdited() const { return mEditing; }
    void ActivateInputField();
    void DeactivateInputField();

    // Writes the label and the placeholder from the text now.
    void ForceLabelUpdate();

    void OnSelect() override;
    void OnDeselect() override;
    // A press on a field that is still selected after a return edits it again.
    void OnPointerDown(const PointerEventData& event) override;

protected:
    void Awake() override { ForceLabelUpdate(); }
    void Update() override;
    void OnDisable() override;

private:
    std::string mText;
    ContentType mContentType = ContentType::Standard;
    Ref<Text> mTextComponent;
    Ref<Graphic> mPlaceholder;
    bool mEditing = false;
    uint64_t mInputFrame = 0;  // the Input frame whose typing was taken
};

}  // namespace kelv
