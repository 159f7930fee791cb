/*
 * Hands out a record for each keyboard opened and counts them per engine. State() compares the
 * stored generation with the current engine's on every access and starts the count again from 0
 * when they differ.
 */
#include "platform/ui/TouchScreenKeyboard.h"

#include "platform/scene/Engine.h"

namespace kelv {

namespace {

struct KeyboardState {
    uint64_t generation = 0;
    uint64_t opened = 0;
};

KeyboardState& State() {
    static KeyboardState state;
    const Engine* engine = Engine::Current();
    const uint64_t generation = engine ? engine->GetGeneration() : 0;
    if (generation != state.generation) state = KeyboardState{generation, 0};
    return state;
}

}  // namespace

std::shared_ptr<TouchScreenKeyboard> TouchScreenKeyboard::Open(const std::string& text) {
    ++State().opened;
    return std::make_shared<TouchScreenKeyboard>(text);
}

uint64_t TouchScreenKeyboard::GetOpenCount() { return State().opened; }

}  // namespace kelv
