#pragma once
// ButtonClickSound: plays a button sound once on the sound-effects channel, for the widgets that
// click when hit. Nothing plays (and nothing is logged) while the app quits and the managers are
// gone.

#include "core/SoundManager.h"

namespace kelv {

class ButtonClickSound {
public:
    ButtonClickSound() = delete;

    // The clip's length in seconds, or 0 when nothing played.
    static float Play(SoundManager::GUIEffect effect);
};

}  // namespace kelv
