/*
 * State changes go through SetIsOnWithoutNotify, which also updates the graphic, before SetIsOn
 * raises the event, so listeners find the flag and the check mark already in the new state.
 */
#include "platform/ui/Toggle.h"

namespace kelv {

void Toggle::SetIsOn(bool on) {
    if (on == mIsOn) return;
    SetIsOnWithoutNotify(on);
    OnValueChanged.Invoke(mIsOn);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    mIsOn = on;
    UpdateGraphic();
}

void Toggle::SetGraphic(Ref<Graphic> graphic) {
    mGraphic = std::move(graphic);
    UpdateGraphic();
}

void Toggle::UpdateGraphic() {
    if (Graphic* graphic = mGraphic.Get()) graphic->SetEnabled(mIsOn);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (CanInteract()) SetIsOn(!mIsOn);
}

}  // namespace kelv
