#pragma once
// Marks the displayed field for tap selection and runs the two model repairs.

#include "play/EntityBaseComponent.h"

namespace kelv {

class EntityFieldComponent : public EntityBaseComponent {
public:
    bool mIsDisplayedField = false;

protected:
    void Update() override {
        MeshColliderFixUpdate();
        EmissiveColorFixUpdate();
    }
};

}  // namespace kelv
