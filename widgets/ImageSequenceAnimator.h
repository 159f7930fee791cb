#pragma once
// ImageSequenceAnimator: the busy spinner. When created it loads every frame of the built-in
// spinner folder, in name order; from its first update on, the image on its own object shows frame
// round(rate x elapsed) mod frames (halfway to the even frame), the rate being mSpritesPerSecond
// within 0.01..1000. Without an image or without frames it shows nothing and does nothing.
//
// The frames advance in the per-frame update, or, with mUseFrameRoutine, in a routine that takes
// the same step once per frame (it stops while the object is inactive and starts again with it).

#include "core/SpinnerSprite.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Image.h"

#include <string_view>
#include <vector>

namespace kelv {

class ImageSequenceAnimator : public Component {
public:
    static constexpr float kMinimumSpritesPerSecond = 0.01f;
    static constexpr float kMaximumSpritesPerSecond = 1000.f;

    // [SECTION] Settings, wired by the scene
    float mSpritesPerSecond = 1.f;
    bool mUseFrameRoutine = false;

    // [SECTION] State
    // The loaded frames, in order; valid for the component's life.
    const std::vector<SpinnerSprite>& GetSpinnerSprites() const { return mSpinnerSprites; }
    int GetNumSpinnerSprites() const { return mNumSpinnerSprites; }
    bool IsAnimating() const { return mPerformAnimation; }
    // The frame shown now (0 before the first step).
    int GetCurrentFrameIndex() const { return mCurrentFrameIndex; }

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void LoadAllSprites(std::string_view folder);
    void StepSpinner();
    Routine UpdateSpinner();

    std::vector<SpinnerSprite> mSpinnerSprites;
    int mNumSpinnerSprites = 0;
    Ref<Image> mSpinnerImage;
    float mCurrentSpriteTime = 0.f;
    int mCurrentFrameIndex = 0;
    bool mPerformAnimation = false;
    bool mStarted = false;
};

}  // namespace kelv
