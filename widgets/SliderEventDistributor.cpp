/*
 * Both notifications pass through Raise, which reads range and value from the slider at that
 * moment, so subscribers get current numbers.
 */
#include "widgets/SliderEventDistributor.h"

namespace kelv {

void SliderEventDistributor::Start() {
    if (Slider* slider = GetComponent<Slider>()) mSliderSceneObject = slider->GetRef<Slider>();
}

void SliderEventDistributor::OnDrag() { Raise(OnSliderDragUpdate); }

void SliderEventDistributor::OnPointerClick() { Raise(OnSliderPointerClickUpdate); }

void SliderEventDistributor::Raise(Multicast<Slider*, float, float, float, float>& event) {
    Slider* slider = mSliderSceneObject.Get();
    if (!slider || event.IsEmpty()) return;
    const float minValue = slider->GetMinValue();
    const float maxValue = slider->GetMaxValue();
    const float value = slider->GetValue();
    // With limits 10 and 30 a value of 15 gives 5 / 20 = 0.25; equal limits would divide by zero.
    const float normalized = maxValue == minValue ? 0.f : (value - minValue) / (maxValue - minValue);
    event.Invoke(slider, minValue, maxValue, value, normalized);
}

}  // namespace kelv
