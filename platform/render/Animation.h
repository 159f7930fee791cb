#pragma once
// The legacy animation component: clips added under names, each played through a state with its
// own time, speed and wrap mode. The component poses its object and the objects below it.
//
// When states advance: in the update phase, after ordinary components (kExecutionOrder), every
// enabled state moves by the frame's scaled time times its speed and the pose is written. A state
// is playing while it is enabled; enabling one by hand starts it too.
//
// What happens at the end of a clip, by the state's wrap mode (Default means the clip's, and a
// clip's Default means Once):
//   Once          the pose at the end is written, the state stops (disabled) and its time stays
//                 at the end, so a read-out shows the length. Playing it again starts from 0.
//   Loop          time runs on; the pose is taken at time modulo the length.
//   PingPong      back and forth.
//   ClampForever  the last pose holds and the state keeps playing.
// Running backwards (negative speed) mirrors this at time 0. Several enabled states are written
// one after the other in the order they were added; the last one wins where they overlap.

#include "platform/render/AnimationClip.h"
#include "platform/scene/SceneObject.h"

#include <memory>
#include <string>
#include <vector>

namespace kelv {

class AnimationState {
public:
    const std::string& GetName() const { return mName; }
    const std::shared_ptr<AnimationClip>& GetClip() const { return mClip; }

    bool IsEnabled() const { return mEnabled; }
    void SetEnabled(bool enabled) { mEnabled = enabled; }
    // Seconds into the clip; values that are not finite are ignored.
    float GetTime() const { return mTime; }
    void SetTime(float seconds);
    // Time over length (0 for an empty clip).
    float GetNormalizedTime() const;
    void SetNormalizedTime(float fraction);
    float GetSpeed() const { return mSpeed; }
    void SetSpeed(float speed);
    float GetLength() const { return mClip ? mClip->GetLength() : 0.f; }
    WrapMode GetWrapMode() const { return mWrapMode; }
    void SetWrapMode(WrapMode mode) { mWrapMode = mode; }
    // The wrap mode that applies: the state's, else the clip's, else Once.
    WrapMode GetEffectiveWrapMode() const;

private:
    friend class Animation;
    AnimationState(std::string name, std::shared_ptr<AnimationClip> clip, WrapMode mode)
        : mName(std::move(name)), mClip(std::move(clip)), mWrapMode(mode) {}

    std::string mName;
    std::shared_ptr<AnimationClip> mClip;
    bool mEnabled = false;
    float mTime = 0.f;
    float mSpeed = 1.f;
    WrapMode mWrapMode = WrapMode::Default;
};

class Animation : public Component {
public:
    static constexpr int kExecutionOrder = 10000;
    int ExecutionOrder() const override { return kExecutionOrder; }

    // [SECTION] Clips
    // Adds the clip under `name`, or gives an existing state of that name the new clip (its time
    // back to 0). False for no clip or an empty name.
    bool AddClip(std::shared_ptr<AnimationClip> clip, const std::string& name);
    void RemoveClip(const std::string& name);
    size_t GetClipCount() const { return mStates.size(); }
    // The state of that name, or nullptr. Valid until RemoveClip of that name or the component's
    // destruction.
    AnimationState* GetState(const std::string& name);
    // States in the order they were added.
    std::vector<AnimationState*> GetStates();

    // The default clip, which Play() plays and automatic play starts.
    const std::shared_ptr<AnimationClip>& GetClip() const { return mDefaultClip; }
    void SetClip(std::shared_ptr<AnimationClip> clip) { mDefaultClip = std::move(clip); }
    // Plays the default clip when the component starts (true from construction).
    bool GetPlayAutomatically() const { return mPlayAutomatically; }
    void SetPlayAutomatically(bool play) { mPlayAutomatically = play; }
    // The wrap mode of states added from now on; setting it also sets every existing state's.
    WrapMode GetWrapMode() const { return mWrapMode; }
    void SetWrapMode(WrapMode mode);

    // [SECTION] Playing
    // Plays the default clip (its state is added under the clip's name when there is none).
    // False without a default clip.
    bool Play();
    // Enables the named state and stops every other one. A state already playing goes on from its
    // time; a stopped Once state at its end starts again from 0. False for an unknown name.
    bool Play(const std::string& name);
    // Disables every state, or the named one, and rewinds it to 0. The pose is left as it is.
    void Stop();
    void Stop(const std::string& name);
    void Rewind();
    void Rewind(const std::string& name);
    bool IsPlaying() const;
    bool IsPlaying(const std::string& name) const;
    // Writes the pose of every enabled state at its current time, now, without advancing.
    void Sample();

protected:
    void Start() override;
    void Update() override;

private:
    AnimationState* Find(const std::string& name) const;
    void Apply(const AnimationState& state, float time);

    std::vector<std::unique_ptr<AnimationState>> mStates;
    std::shared_ptr<AnimationClip> mDefaultClip;
    bool mPlayAutomatically = true;
    WrapMode mWrapMode = WrapMode::Default;
};

}  // namespace kelv
