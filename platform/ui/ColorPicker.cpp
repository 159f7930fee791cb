/*
 * Keeps one colour in step with its channel sliders and preview. Colours set from code go out
 * through PushToWidgets; slider movements come back through Update, which compares each slider
 * with the value remembered in mSliderValues. Both directions must store that value, or a change
 * made by code would be reported as the user's.
 */
#include "platform/ui/ColorPicker.h"

#include <cmath>

namespace kelv {

namespace {
float SafeChannel(float value) { return std::isnan(value) ? 0.f : Clamp01(value); }
}  // namespace

float& ColorPicker::ChannelOf(Color& color, size_t channel) {
    switch (channel) {
        case 0:
            return color.r;
        case 1:
            return color.g;
        case 2:
            return color.b;
        default:
            return color.a;
    }
}

void ColorPicker::SetColor(const Color& color) {
    mColor = Color(SafeChannel(color.r), SafeChannel(color.g), SafeChannel(color.b), SafeChannel(color.a));
    PushToWidgets();
}

void ColorPicker::SetChannelSlider(Channel channel, Ref<Slider> slider) {
    const auto index = static_cast<size_t>(channel);
    if (index >= kChannels) return;
    mSliders[index] = std::move(slider);
    PushToWidgets();
}

Slider* ColorPicker::GetChannelSlider(Channel channel) const {
    const auto index = static_cast<size_t>(channel);
    return index < kChannels ? mSliders[index].Get() : nullptr;
}

void ColorPicker::SetPreview(Ref<Graphic> preview) {
    mPreview = std::move(preview);
    PushToWidgets();
}

void ColorPicker::PushToWidgets() {
    for (size_t i = 0; i < kChannels; ++i) {
        if (Slider* slider = mSliders[i].Get()) {
            slider->SetNormalizedValue(ChannelOf(mColor, i));
            // The value is read back because the slider may not hold exactly what it was given. If
            // it holds 0.5 after being given 0.52, remembering 0.5 keeps Update quiet and mColor
            // stays 0.52.
            mSliderValues[i] = slider->GetNormalizedValue();
        }
    }
    if (Graphic* preview = mPreview.Get()) preview->SetColor(mColor);
}

void ColorPicker::Update() {
    bool changed = false;
    for (size_t i = 0; i < kChannels; ++i) {
        const Slider* slider = mSliders[i].Get();
        if (!slider) continue;
        const float value = slider->GetNormalizedValue();
        if (value == mSliderValues[i]) continue;
        mSliderValues[i] = value;
        ChannelOf(mColor, i) = SafeChannel(value);
        changed = true;
    }
    // Several sliders moved in one frame give one event, raised after mColor and the preview are
    // up to date.
    if (!changed) return;
    if (Graphic* preview = mPreview.Get()) preview->SetColor(mColor);
    OnValueChanged.Invoke(mColor);
}

}  // namespace kelv
