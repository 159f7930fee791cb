#pragma once
// ColorPicker: a colour chooser of the 2D interface. It holds one RGBA colour (each channel 0..1)
// and, when sliders are wired, lets the user set each channel by dragging its slider; a wired
// preview graphic shows the colour. Setting the colour from code is silent and moves the sliders
// with it. A user's change is taken in the picker's per-frame update, which runs after the frame's
// pointer handling: GetColor answers it, and OnValueChanged reports it, from then on.

#include "platform/math/Math.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiEvent.h"

#include <array>

namespace kelv {

class ColorPicker : public Component {
public:
    enum class Channel { Red = 0, Green = 1, Blue = 2, Alpha = 3, Count = 4 };  // Count stays last

    // The colour as last set or chosen; every channel within 0..1.
    const Color& GetColor() const { return mColor; }
    // Channels are clamped to 0..1 and a channel that is not a number counts as 0. Silent.
    void SetColor(const Color& color);

    // The slider that sets a channel, over its whole range (minimum is 0, maximum is 1 of the
    // channel); an empty reference unwires it.
    void SetChannelSlider(Channel channel, Ref<Slider> slider);
    Slider* GetChannelSlider(Channel channel) const;
    // Shown in the current colour.
    void SetPreview(Ref<Graphic> preview);

    // The user changed the colour through a slider: the new colour.
    UiEvent<Color> OnValueChanged;

protected:
    void Awake() override { PushToWidgets(); }
    void Update() override;

private:
    static constexpr size_t kChannels = static_cast<size_t>(Channel::Count);
    static float& ChannelOf(Color& color, size_t channel);
    void PushToWidgets();

    Color mColor = Colors::White;
    std::array<Ref<Slider>, kChannels> mSliders;
    // Each slider's normalised value as the picker last wrote or read it: a difference is the user's.
    std::array<float, kChannels> mSliderValues{};
    Ref<Graphic> mPreview;
};

}  // namespace kelv
