#pragma once
// OnOffSliderController: a two-position slider used as a switch, with a readout ("ON" / "OFF").
// When created it sets the slider to the range 0..1 in whole numbers and listens to the slider
// relay (SliderEventDistributor) on the slider's object; a drag or click into the other half flips
// the switch (clicking when set to) and raises OnValueUpdate. The stored state is shown when the
// component first updates, without an event.

#include "platform/input/Multicast.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <functional>
#include <string>

namespace kelv {

class SliderEventDistributor;

class OnOffSliderController : public Component {
public:
    // The new state.
    using ValueUpdateCallback = std::function<void(bool)>;

    // [SECTION] Wired by the scene
    Ref<Slider> mSlider;
    Ref<Text> mReadout;
    std::string mOffLabel = "OFF";
    std::string mOnLabel = "ON";
    bool mPlayAudioWhenHit = false;

    Multicast<bool> OnValueUpdate;

    // [SECTION] State
    bool GetOn() const { return mOn; }
    void SetOn(bool on) { SetOnOffState(on); }
    // Stores the state, moves the slider to 1 (on) or 0 (off), updates the readout and raises
    // OnValueUpdate.
    void SetOnOffState(bool isOn);
    bool GetPlayAudioWhenHit() const { return mPlayAudioWhenHit; }
    void SetPlayAudioWhenHit(bool play) { mPlayAudioWhenHit = play; }

    // The relay's handler: on when the clamped normalised value is at least 0.5. Ignores other
    // sliders.
    void OnSliderValueUpdate(Slider* slider, float minValue, float maxValue, float currentValue,
                             float normalizedValue);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ShowState();

    bool mOn = false;
    Ref<SliderEventDistributor> mRelay;
    uint64_t mDragHandle = 0;
    uint64_t mClickHandle = 0;
};

}  // namespace kelv
