#pragma once
// PointerMovementHandler: a touch-debugging aid; logs "FINGER DOWN" whenever a pointer goes down
// on its object.

#include "platform/scene/SceneObject.h"
#include "platform/ui/PointerEvents.h"

namespace kelv {

class PointerMovementHandler : public Component, public PointerDownHandler {
public:
    void OnPointerDown(const PointerEventData& event) override;
};

}  // namespace kelv
