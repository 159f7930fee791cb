/*
 * Plays named clips on an object by keeping a time for each state and writing poses from those
 * times. Play and Stop only change states; the pose follows when Update advances the enabled ones
 * and calls Sample, which maps each time into its clip by wrap mode. A state's stored time is left
 * unwrapped, so the mapping happens afresh at each sample. Once states are the exception: Update
 * pins their time at the end and disables them.
 */
#include "platform/render/Animation.h"

#include "platform/scene/Engine.h"

#include <algorithm>
#include <cmath>

namespace kelv {

// ---------------------------------------------------------------------------------------------
// AnimationState
// ---------------------------------------------------------------------------------------------

void AnimationState::SetTime(float seconds) {
    if (std::isfinite(seconds)) mTime = seconds;
}

float AnimationState::GetNormalizedTime() const {
    const float length = GetLength();
    // The time is not wrapped, so a looping clip of length 2 at time 5 gives 2.5.
    return length > 0.f ? mTime / length : 0.f;
}

void AnimationState::SetNormalizedTime(float fraction) {
    // With no clip or an empty one the length is 0, and so is the resulting time.
    if (std::isfinite(fraction)) mTime = fraction * GetLength();
}

void AnimationState::SetSpeed(float speed) {
    if (std::isfinite(speed)) mSpeed = speed;
}

WrapMode AnimationState::GetEffectiveWrapMode() const {
    if (mWrapMode != WrapMode::Default) return mWrapMode;
    if (mClip && mClip->GetWrapMode() != WrapMode::Default) return mClip->GetWrapMode();
    return WrapMode::Once;
}

// ---------------------------------------------------------------------------------------------
// Animation
// ---------------------------------------------------------------------------------------------

AnimationState* Animation::Find(const std::string& name) const {
    for (const auto& state : mStates) {
        if (state->mName == name) return state.get();
    }
    return nullptr;
}

bool Animation::AddClip(std::shared_ptr<AnimationClip> clip, const std::string& name) {
    if (!clip || name.empty()) return false;
    if (AnimationState* existing = Find(name)) {
        // The state object is reused, so pointers from GetState stay valid and its speed, wrap
        // mode and enabled flag carry over.
        existing->mClip = std::move(clip);
        existing->mTime = 0.f;
        return true;
    }
    // States are held by pointer so that their addresses survive growth of the vector. The
    // constructor is private to this class and its friend, which rules out make_unique.
    mStates.push_back(std::unique_ptr<AnimationState>(new AnimationState(name, std::move(clip), mWrapMode)));
    return true;
}

void Animation::RemoveClip(const std::string& name) {
    std::erase_if(mStates, [&](const auto& state) { return state->mName == name; });
}

AnimationState* Animation::GetState(const std::string& name) { return Find(name); }

std::vector<AnimationState*> Animation::GetStates() {
    std::vector<AnimationState*> out;
    for (const auto& state : mStates) out.push_back(state.get());
    return out;
}

void Animation::SetWrapMode(WrapMode mode) {
    mWrapMode = mode;
    // This overwrites modes set on single states too.
    for (const auto& state : mStates) state->mWrapMode = mode;
}

bool Animation::Play() {
    if (!mDefaultClip) return false;
    for (const auto& state : mStates) {
        // The match is by clip, not by name, so a default clip added under another name plays
        // through that state.
        if (state->mClip == mDefaultClip) return Play(state->mName);
    }
    const std::string name = mDefaultClip->GetName().empty() ? "Default" : mDefaultClip->GetName();
    // If another clip already has a state of this name, AddClip gives that state the default clip.
    if (!AddClip(mDefaultClip, name)) return false;
    return Play(name);
}

bool Animation::Play(const std::string& name) {
    AnimationState* target = Find(name);
    if (!target) return false;
    for (const auto& state : mStates) {
        // Only states that were playing are rewound; a finished Once state keeps its end time for
        // read-outs.
        if (state.get() != target && state->mEnabled) {
            state->mEnabled = false;
            state->mTime = 0.f;
        }
    }
    // Without this, a finished Once state would end again at the next update. With length 2, a
    // state stopped at 2 restarts from 0 at speed 1, and one stopped at 0 restarts from 2 at speed
    // -1. Speed 0 counts as forwards.
    if (!target->mEnabled && target->GetEffectiveWrapMode() == WrapMode::Once) {
        const float length = target->GetLength();
        const bool atEnd = target->mSpeed >= 0.f ? target->mTime >= length : target->mTime <= 0.f;
        if (atEnd) target->mTime = target->mSpeed >= 0.f ? 0.f : length;
    }
    target->mEnabled = true;
    return true;
}

void Animation::Stop() {
    for (const auto& state : mStates) {
        state->mEnabled = false;
        state->mTime = 0.f;
    }
}

void Animation::Stop(const std::string& name) {
    if (AnimationState* state = Find(name)) {
        state->mEnabled = false;
        state->mTime = 0.f;
    }
}

void Animation::Rewind() {
    // Enabled states play on from 0, and the pose changes only at the next sample.
    for (const auto& state : mStates) state->mTime = 0.f;
}

void Animation::Rewind(const std::string& name) {
    if (AnimationState* state = Find(name)) state->mTime = 0.f;
}

bool Animation::IsPlaying() const {
    return std::any_of(mStates.begin(), mStates.end(), [](const auto& s) { return s->mEnabled; });
}

bool Animation::IsPlaying(const std::string& name) const {
    const AnimationState* state = Find(name);
    return state && state->mEnabled;
}

void Animation::Apply(const AnimationState& state, float time) {
    if (state.mClip) state.mClip->SampleAnimation(GetSceneObject(), time);
}

void Animation::Sample() {
    for (const auto& state : mStates) {
        if (!state->mEnabled) continue;
        const float length = state->GetLength();
        float t = state->mTime;
        switch (state->GetEffectiveWrapMode()) {
            case WrapMode::Loop:
                t = Repeat(t, length);
                break;
            case WrapMode::PingPong: {
                // One round trip is twice the length, and its second half is mirrored: with length
                // 2, time 3 gives 1 and time 5 gives 1 as well.
                const float r = Repeat(t, 2.f * length);
                t = r > length ? 2.f * length - r : r;
                break;
            }
            default:
                // Once and ClampForever both end up here, so times outside the clip hold its first
                // or last pose.
                t = std::clamp(t, 0.f, length);
                break;
        }
        Apply(*state, t);
    }
}

void Animation::Start() {
    if (mPlayAutomatically && mDefaultClip) Play();
}

void Animation::Update() {
    const float dt = Time::DeltaTime();
    for (const auto& state : mStates) {
        if (!state->mEnabled) continue;
        state->mTime += dt * state->mSpeed;
        if (state->GetEffectiveWrapMode() == WrapMode::Once) {
            const float length = state->GetLength();
            if (state->mTime >= length && state->mSpeed >= 0.f) {
                state->mTime = length;
                // Sample skips disabled states, so the end pose has to be written before the state
                // is switched off. The time is pinned first, because a long frame can overshoot
                // the end.
                Apply(*state, length);
                state->mEnabled = false;
            } else if (state->mTime <= 0.f && state->mSpeed < 0.f) {
                state->mTime = 0.f;
                Apply(*state, 0.f);
                state->mEnabled = false;
            }
        }
    }
    // Sampling comes after the whole loop, so the states still enabled are written in the order
    // they were added, at their new times.
    Sample();
}

}  // namespace kelv
