/*
 * Awake first builds the effect table from the fixed list of paths and then loads a clip for each
 * entry. LoadEffectIntoLibrary does the loading and keeps its results in a second map keyed by
 * path, so the table and that cache share the same clips. GetGUIEffectAudioClip only reads the
 * table and never starts a load.
 */
#include "core/SoundManager.h"

#include "platform/bundle/Resources.h"
#include "platform/log/Log.h"
#include "platform/storage/DataFolders.h"

#include <exception>

namespace kelv {

namespace {

struct EffectResource {
    SoundManager::GUIEffect effect;
    const char* resourcePath;
};

constexpr EffectResource kEffectResources[] = {
    {SoundManager::GUIEffect::ButtonPress00, "Audio/Effects/ButtonSound00"},
    {SoundManager::GUIEffect::ButtonPress01, "Audio/Effects/ButtonSound01"},
    {SoundManager::GUIEffect::ButtonPress02, "Audio/Effects/ButtonSound02"},
    {SoundManager::GUIEffect::ButtonPress03, "Audio/Effects/ButtonSound03"},
};

void LogUnableToLoad(const std::string& effectName) {
    Log::Error(Format("SoundManager::LoadEffectIntoLibrary ERROR: Unable to load sound [{0}].", effectName));
}

}  // namespace

void SoundManager::Awake() {
    BuildAllSoundLibraries();
    LoadAllSoundLibraries();
}

void SoundManager::BuildAllSoundLibraries() {
    // Rebuilding drops the table's clips but not the cache, so LoadAllSoundLibraries must run
    // again afterwards and finds paths that were loaded before in the cache.
    mGUIEffects.clear();
    for (const EffectResource& entry : kEffectResources) {
        mGUIEffects[entry.effect] = SoundClip{nullptr, entry.resourcePath};
    }
}

void SoundManager::LoadAllSoundLibraries() {
    for (auto& [effect, soundClip] : mGUIEffects) {
        soundClip.mAudioClip = LoadEffectIntoLibrary(soundClip.mResourceName);
    }
}

std::shared_ptr<const AudioClip> SoundManager::GetGUIEffectAudioClip(GUIEffect effect) const {
    if (effect == GUIEffect::None) return nullptr;
    const auto found = mGUIEffects.find(effect);
    return found == mGUIEffects.end() ? nullptr : found->second.mAudioClip;
}

std::shared_ptr<const AudioClip> SoundManager::LoadEffectIntoLibrary(const std::string& effectName) {
    if (effectName.empty()) return nullptr;
    // A cached null is a hit too: a path known to have no usable clip returns here without another
    // read or log entry.
    if (const auto cached = mEffects.find(effectName); cached != mEffects.end()) return cached->second;

    try {
        const bundle::Resources resources(storage::DataFolders::ResourcesPath());
        bundle::Bytes bytes;
        std::string message;
        const bundle::ResourceError error =
            resources.LoadBytes(effectName, bundle::ResourceType::Audio, bytes, message);
        if (error == bundle::ResourceError::ReadFailed) {
            // The file is there but the read failed: not cached, so the next call tries again.
            LogUnableToLoad(effectName);
            return nullptr;
        }
        std::shared_ptr<AudioClip> clip;
        if (error == bundle::ResourceError::None) {
            // The clip is named after the last path segment: "Audio/Effects/ButtonSound00" gives
            // "ButtonSound00", and a path without a slash is used whole.
            const size_t slash = effectName.find_last_of('/');
            const std::string clipName =
                slash == std::string::npos ? effectName : effectName.substr(slash + 1);
            if (AudioClip::FromBytes(bytes, clipName, clip) != AudioLoadResult::Ok) clip.reset();
        }
        // A missing resource, or one that is not a sound, stays missing: remembered as nothing.
        if (!clip) LogUnableToLoad(effectName);
        // Reached with a clip or with null, and both are stored; the failed read above and the
        // exception below leave the cache untouched.
        mEffects[effectName] = clip;
        return clip;
    } catch (const std::exception&) {
        LogUnableToLoad(effectName);
        return nullptr;
    }
}

}  // namespace kelv
