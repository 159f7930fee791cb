#pragma once
// SpinnerSprite: one frame of the busy spinner, so that the frames loaded from the resources can be
// put in order by their sprites' names.

#include "platform/render/Sprite.h"

#include <memory>

namespace kelv {

class SpinnerSprite {
public:
    SpinnerSprite() = default;
    explicit SpinnerSprite(std::shared_ptr<Sprite> sprite) : mSprite(std::move(sprite)) {}

    const std::shared_ptr<Sprite>& GetSprite() const { return mSprite; }

    // The frames' order: by sprite name, ignoring case (ASCII). A missing other frame sorts after
    // this one (-1), and so does one without a sprite when this one has a sprite; this frame
    // without a sprite sorts after one with a sprite (1); two frames without a sprite are equal
    // (0), so that the order stays a strict weak ordering and sorting with it is safe.
    int CompareTo(const SpinnerSprite* that) const;

private:
    std::shared_ptr<Sprite> mSprite;
};

}  // namespace kelv
