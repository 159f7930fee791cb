#pragma once
// SliderEventDistributor: relays a slider's drags and clicks, with its range and normalised value,
// to any number of handlers (one handler often serves several sliders, so every handler first
// checks that the slider passed is its own). It sits on the slider's object and finds the slider
// when it first updates; the scene binds OnDrag and OnPointerClick to the slider's drag and
// pointer-click notifications. Values set from code reach no handler.

#include "platform/input/Multicast.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Slider.h"

#include <functional>

namespace kelv {

class SliderEventDistributor : public Component {
public:
    // (slider, minValue, maxValue, currentValue, normalizedValue). The normalised value is
    // (current - min) / (max - min), not clamped, and 0 when max equals min.
    using SliderDragUpdate = std::function<void(Slider*, float, float, float, float)>;
    using SliderPointerClickUpdate = std::function<void(Slider*, float, float, float, float)>;

    Multicast<Slider*, float, float, float, float> OnSliderDragUpdate;
    Multicast<Slider*, float, float, float, float> OnSliderPointerClickUpdate;

    // Bound to the slider's notifications. Nothing before the slider was found or without
    // subscribers.
    void OnDrag();
    void OnPointerClick();

    // The slider found at the first update, or nullptr.
    Slider* GetSlider() const { return mSliderSceneObject.Get(); }

protected:
    void Start() override;

private:
    void Raise(Multicast<Slider*, float, float, float, float>& event);

    Ref<Slider> mSliderSceneObject;
};

}  // namespace kelv
