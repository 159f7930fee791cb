#pragma once
// BringToFront: whenever its object becomes enabled it becomes the last child of its parent, so
// it draws in front of its siblings and takes presses before them.

#include "platform/scene/SceneObject.h"

namespace kelv {

class BringToFront : public Component {
protected:
    void OnEnable() override;
};

}  // namespace kelv
