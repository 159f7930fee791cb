#pragma once
// ButtonWithHighlightOverlay: a button that lights up while its panel, view or mode is on, by
// showing the highlight objects wired by the scene. The stored flag is applied once when the
// component first updates, so a flag set during the scene's creation shows from the first frame.

#include "platform/scene/SceneObject.h"

#include <vector>

namespace kelv {

class ButtonWithHighlightOverlay : public Component {
public:
    // Shown while highlighted; missing entries are skipped.
    std::vector<Ref<SceneObject>> mHighlightSceneObjects;

    void SetHighlighted(bool highlighted);
    bool IsHighlighted() const { return mHighlighted; }

protected:
    void Start() override { SetHighlighted(mHighlighted); }

private:
    bool mHighlighted = false;
};

}  // namespace kelv
