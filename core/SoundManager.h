#pragma once
// SoundManager: the built-in button sounds. It loads the four click clips from the built-in
// resources when it is created and hands them out by effect, so every button can click from the
// first frame on. One instance for the whole run (start-up position 13).

#include "core/InitializationStep.h"
#include "core/Singleton.h"
#include "platform/audio/AudioClip.h"

#include <map>
#include <memory>
#include <string>

namespace kelv {

class SoundManager : public Singleton<SoundManager> {
public:
    // ========================================================================================
    // [SECTION] Types
    // ========================================================================================
    enum class GUIEffect {
        None = 0,
        ButtonPress00 = 1,  // "Audio/Effects/ButtonSound00"
        ButtonPress01 = 2,
        ButtonPress02 = 3,  // the main screen's buttons and the settings screen
        ButtonPress03 = 4,  // toggles, slider switches, sign-in and media rows
    };

    struct SoundClip {
        std::shared_ptr<const AudioClip> mAudioClip;  // nullptr until loaded, or when loading failed
        std::string mResourceName;                    // resource path
    };

    // ========================================================================================
    // [SECTION] Clips
    // ========================================================================================
    // The loaded clip of the effect; nullptr for None, a value outside the table, or a clip that
    // could not be loaded. Clips never change, so callers may keep them.
    std::shared_ptr<const AudioClip> GetGUIEffectAudioClip(GUIEffect effect) const;

    // Fills the effect table with each effect's resource path (clips not loaded yet).
    void BuildAllSoundLibraries();
    // Loads the clip of every entry of the effect table.
    void LoadAllSoundLibraries();
    // The clip of a built-in resource path, loaded once and cached; a failed load is cached as
    // nothing, except a read that failed for a reason that may pass (then the next call tries
    // again). nullptr for an empty path or a resource that is not an audio clip. Every failed
    // attempt is logged once.
    std::shared_ptr<const AudioClip> LoadEffectIntoLibrary(const std::string& effectName);

protected:
    // Builds the table and loads the clips.
    void Awake() override;

private:
    std::map<GUIEffect, SoundClip> mGUIEffects;
    std::map<std::string, std::shared_ptr<const AudioClip>> mEffects;  // resource path -> clip or nothing
};

class SoundManagerInitializationStep : public SingletonInitializationStep<SoundManager> {
public:
    SoundManagerInitializationStep()
        : SingletonInitializationStep("SoundManagerInitializationStep",
                                      InitializationStepEnum::SoundManager) {}
};

}  // namespace kelv
