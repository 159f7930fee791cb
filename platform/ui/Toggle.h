#pragma once
// Toggle: an on/off switch. A click flips it and raises OnValueChanged with the new state;
// SetIsOn raises it only when the state changes; SetIsOnWithoutNotify never does. The check mark
// graphic, when wired, is enabled exactly while on.

#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace kelv {

class Toggle : public Selectable, public PointerClickHandler {
public:
    bool GetIsOn() const { return mIsOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    const Ref<Graphic>& GetGraphic() const { return mGraphic; }
    void SetGraphic(Ref<Graphic> graphic);

    UiEvent<bool> OnValueChanged;

    void OnPointerClick(const PointerEventData& event) override;

protected:
    void Awake() override { UpdateGraphic(); }

private:
    void UpdateGraphic();

    bool mIsOn = false;
    Ref<Graphic> mGraphic;
};

}  // namespace kelv
