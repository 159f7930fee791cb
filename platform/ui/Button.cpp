/*
 * Passes pointer clicks on to OnClick while the button can interact.
 */
#include "platform/ui/Button.h"

namespace kelv {

void Button::Press() {
    if (CanInteract()) OnClick.Invoke();
}

void Button::OnPointerClick(const PointerEventData&) { Press(); }

}  // namespace kelv
