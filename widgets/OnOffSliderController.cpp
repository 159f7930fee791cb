/*
 * Keeps a boolean in step with a slider and a text. User input arrives through the relay, is
 * reduced to on or off and goes on to SetOnOffState only when it differs from the stored state.
 * Calls from code enter at SetOnOffState directly and so raise the event even when nothing
 * changes.
 */
#include "widgets/OnOffSliderController.h"

#include "core/VString.h"
#include "platform/math/Math.h"
#include "widgets/ButtonClickSound.h"
#include "widgets/SliderEventDistributor.h"

#include <cmath>

namespace kelv {

void OnOffSliderController::Awake() {
    Slider* slider = mSlider.Get();
    if (!slider) return;
    slider->SetMinValue(0.f);
    slider->SetMaxValue(1.f);
    slider->SetWholeNumbers(true);
    SliderEventDistributor* relay = slider->GetComponent<SliderEventDistributor>();
    // Without a relay the switch can still be set from code, but user input does not reach it.
    if (!relay) return;
    mRelay = relay->GetRef<SliderEventDistributor>();
    auto handler = [self = GetRef<OnOffSliderController>()](Slider* s, float lo, float hi, float value,
                                                            float n) {
        if (auto* controller = self.Get()) controller->OnSliderValueUpdate(s, lo, hi, value, n);
    };
    // The handles are kept because OnDestroy needs them to remove exactly these two handlers.
    mDragHandle = relay->OnSliderDragUpdate.Add(handler);
    mClickHandle = relay->OnSliderPointerClickUpdate.Add(handler);
}

void OnOffSliderController::Start() { ShowState(); }

void OnOffSliderController::OnDestroy() {
    // The relay may be destroyed first, or may never have been found; both leave nothing to
    // remove.
    if (SliderEventDistributor* relay = mRelay.Get()) {
        relay->OnSliderDragUpdate.Remove(mDragHandle);
        relay->OnSliderPointerClickUpdate.Remove(mClickHandle);
    }
}

void OnOffSliderController::SetOnOffState(bool isOn) {
    // Stored before the slider moves, so a handler call set off by that move finds the state
    // unchanged and stops.
    mOn = isOn;
    ShowState();
    OnValueUpdate.Invoke(mOn);
}

void OnOffSliderController::ShowState() {
    if (Slider* slider = mSlider.Get()) slider->SetValue(mOn ? 1.f : 0.f);
    if (Text* readout = mReadout.Get()) {
        // The fallbacks of blank labels are the switch's long-standing texts.
        if (mOn) {
            readout->SetText(VString::IsBlank(mOnLabel) ? "Yes" : mOnLabel);
        } else {
            readout->SetText(VString::IsBlank(mOffLabel) ? "Off" : mOffLabel);
        }
    }
}

void OnOffSliderController::OnSliderValueUpdate(Slider* slider, float, float, float, float normalizedValue) {
    if (!slider || slider != mSlider.Get()) return;
    // Exactly 0.5 is on, 0.49 is off, and not a number is off.
    const bool isOn = !std::isnan(normalizedValue) && Clamp01(normalizedValue) >= 0.5f;
    // Repeated drag updates within the same half end here, without a sound or an event.
    if (isOn == mOn) return;
    if (mPlayAudioWhenHit) ButtonClickSound::Play(SoundManager::GUIEffect::ButtonPress03);
    SetOnOffState(isOn);
}

}  // namespace kelv
