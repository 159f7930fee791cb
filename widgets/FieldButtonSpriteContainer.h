#pragma once
// FieldButtonSpriteContainer: the field picture that one button of the scratchpad's background
// palette stands for; the palette hands it on when the button is chosen.

#include "platform/render/Sprite.h"
#include "platform/scene/SceneObject.h"

#include <memory>

namespace kelv {

class FieldButtonSpriteContainer : public Component {
public:
    // Wired by the scene; may be empty.
    std::shared_ptr<Sprite> mFieldSprite;
};

}  // namespace kelv
