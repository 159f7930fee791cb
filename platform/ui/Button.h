#pragma once
// Button: raises OnClick when pressed and released over it while interactable. OnClick keeps the
// handlers bound by the scene (persistent) apart from those added at run time.

#include "platform/ui/PointerEvents.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace kelv {

class Button : public Selectable, public PointerClickHandler {
public:
    UiEvent<> OnClick;

    // What a click does: OnClick, when the button can be used now.
    void Press();

    void OnPointerClick(const PointerEventData& event) override;
};

}  // namespace kelv
