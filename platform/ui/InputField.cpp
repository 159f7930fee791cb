/*
 * Collects typed text while a field is being edited and mirrors it into the label and placeholder.
 * Selection and presses both lead to ActivateInputField, and Update then takes the typing of each
 * input frame. The setters and Update finish in ForceLabelUpdate, which keeps what is shown in
 * step with the text.
 */
#include "platform/ui/InputField.h"

#include "platform/input/Input.h"

namespace kelv {

namespace {
void EraseLastCharacter(std::string& text) {
    // UTF-8 continuation bytes have the top bits 10, so they are popped until the lead byte goes
    // too: for C3 A9, A9 is removed and the loop continues, then C3 is removed and it stops.
    while (!text.empty()) {
        const bool continuation = (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80;
        text.pop_back();
        if (!continuation) return;
    }
}
}  // namespace

void InputField::SetText(const std::string& text) {
    mText = text;
    ForceLabelUpdate();
}

void InputField::SetContentType(ContentType type) {
    mContentType = type;
    ForceLabelUpdate();
}

void InputField::SetTextComponent(Ref<Text> label) {
    mTextComponent = std::move(label);
    ForceLabelUpdate();
}

void InputField::SetPlaceholder(Ref<Graphic> placeholder) {
    mPlaceholder = std::move(placeholder);
    ForceLabelUpdate();
}

void InputField::ForceLabelUpdate() {
    if (Text* label = mTextComponent.Get()) {
        if (mContentType == ContentType::Password) {
            // Counts characters rather than bytes, so a multi-byte character does not show as
            // several asterisks.
            label->SetText(std::string(Text::CountCharacters(mText), kAsteriskChar));
        } else {
            label->SetText(mText);
        }
    }
    if (Graphic* placeholder = mPlaceholder.Get()) placeholder->SetEnabled(mText.empty());
}

void InputField::ActivateInputField() {
    if (!CanInteract()) return;
    mEditing = true;
    if (!IsSelected()) Select();
}

void InputField::DeactivateInputField() { mEditing = false; }

void InputField::OnSelect() { ActivateInputField(); }
void InputField::OnDeselect() { DeactivateInputField(); }
void InputField::OnPointerDown(const PointerEventData&) { ActivateInputField(); }

void InputField::OnDisable() {
    mEditing = false;
    Selectable::OnDisable();
}

void InputField::Update() {
    if (!mEditing) return;
    if (!CanInteract()) {
        mEditing = false;
        return;
    }
    // Each frame's typing once, even if the engine steps more often than input is read.
    if (Input::GetFrameNumber() == mInputFrame) return;
    mInputFrame = Input::GetFrameNumber();
    const std::string& typed = Input::GetInputString();
    if (typed.empty()) return;
    bool changed = false;
    for (size_t i = 0; i < typed.size(); ++i) {
        const char c = typed[i];
        if (c == '\b') {
            EraseLastCharacter(mText);
            changed = true;
        } else if (c == '\n') {
            mEditing = false;
            // The rest of the frame's typing is dropped: "ab\ncd" appends only "ab". The label is
            // still refreshed below for what came before the return.
            break;
        } else {
            mText.push_back(c);
            changed = true;
        }
    }
    if (changed) ForceLabelUpdate();
}

}  // namespace kelv
