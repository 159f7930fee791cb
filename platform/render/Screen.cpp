#include "platform/render/Screen.h"

#include "platform/scene/Engine.h"

#include <cstdint>

namespace kelv {

namespace {

struct ScreenState {
    uint64_t generation = 0;
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
};

// Tied to the engine generation, so that a test's window size never leaks into the next test.
ScreenState& State() {
    static ScreenState state;
    const Engine* engine = Engine::Current();
    const uint64_t generation = engine ? engine->GetGeneration() : 0;
    if (generation != state.generation) state = ScreenState{generation};
    return state;
}

}  // namespace

int Screen::GetWidth() { return State().width; }
int Screen::GetHeight() { return State().height; }

bool Screen::SetSize(int width, int height) {
    if (width < 0 || height < 0) return false;
    State().width = width;
    State().height = height;
    return true;
}

}  // namespace kelv
