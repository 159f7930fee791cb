#pragma once
// The one play clock every entity component reads. The play-back bar advances and sets it; its
// static property forwards here.

namespace kelv {

class PlayClock {
public:
    PlayClock() = delete;
    static float CurrentPlayTimeInSeconds() { return sCurrentPlayTimeInSeconds; }
    // A negative time is stored as 0.
    static void SetCurrentPlayTimeInSeconds(float seconds) {
        sCurrentPlayTimeInSeconds = seconds < 0.f ? 0.f : seconds;
    }

private:
    static inline float sCurrentPlayTimeInSeconds = 0.f;
};

}  // namespace kelv
