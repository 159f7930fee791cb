/*
 * Update runs as a small state machine: a positive countdown blocks everything, then a held
 * keyboard is reviewed, and the fields are scanned only when none is held. Start sets the flag
 * without which Update returns at once.
 */
#include "widgets/ShowKeyboardHandler.h"

#include "platform/scene/Engine.h"
#include "platform/ui/SystemInfo.h"

#include <algorithm>
#include <string>

namespace kelv {

namespace {

bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    const auto found = std::search(text.begin(), text.end(), part.begin(), part.end(),
                                   [&](char a, char b) { return fold(a) == fold(b); });
    return found != text.end();
}

}  // namespace

bool ShowKeyboardHandler::NeedsForcedKeyboard(std::string_view operatingSystem) {
    return ContainsIgnoringCase(operatingSystem, "Android") &&
           (ContainsIgnoringCase(operatingSystem, "API-28") ||
            ContainsIgnoringCase(operatingSystem, "API-27"));
}

void ShowKeyboardHandler::Start() {
    mForceKeyboardToOpen = NeedsForcedKeyboard(SystemInfo::GetOperatingSystem());
}

void ShowKeyboardHandler::Update() {
    if (!mForceKeyboardToOpen || mInputFields.empty()) return;
    // The frame that takes the countdown to zero or below still returns, so the review or scan
    // happens in the following frame.
    if (mReviewCountdown > 0.f) {
        mReviewCountdown -= Time::DeltaTime();
        return;
    }
    if (mTouchScreenKeyboard) {
        if (!mTouchScreenKeyboard->IsVisible()) {
            // Letting go of a hidden keyboard makes the next frame scan the fields again, so one
            // still being edited gets a new request.
            mTouchScreenKeyboard.reset();
        } else if (mCallOpenKeyboardAgainCount > 0) {
            mTouchScreenKeyboard = TouchScreenKeyboard::Open("");
            --mCallOpenKeyboardAgainCount;
        }
        return;
    }
    for (const Ref<InputField>& field : mInputFields) {
        const InputField* f = field.Get();
        if (!f || !f->IsBeingEdited()) continue;
        mTouchScreenKeyboard = TouchScreenKeyboard::Open("");
        mReviewCountdown = kReopenDelaySeconds;
        mCallOpenKeyboardAgainCount = 1;
        break;
    }
}

}  // namespace kelv
