/*
 * Gets the clip from one manager and plays it through the other, returning what the play call
 * answers.
 */
#include "widgets/ButtonClickSound.h"

#include "core/AudioManager.h"

namespace kelv {

float ButtonClickSound::Play(SoundManager::GUIEffect effect) {
    // Asked before Instance, so neither manager is requested during shutdown.
    if (AudioManager::IsApplicationQuitting() || SoundManager::IsApplicationQuitting()) return 0.f;
    AudioManager* audio = AudioManager::Instance();
    SoundManager* sounds = SoundManager::Instance();
    if (!audio || !sounds) return 0.f;
    return audio->SoundEffectsPlayOneShot(sounds->GetGUIEffectAudioClip(effect));
}

}  // namespace kelv
