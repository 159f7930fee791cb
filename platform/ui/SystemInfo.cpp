/*
 * Returns the override when there is one, else the text built from uname, which is read once and
 * kept for the process. The override is stored with the engine generation it was set under, and
 * Override() discards it on the first access after that generation changes.
 */
#include "platform/ui/SystemInfo.h"

#include "platform/scene/Engine.h"

#include <cstdint>
#include <sys/utsname.h>

namespace kelv {

namespace {

struct OverrideState {
    uint64_t generation = 0;
    std::string description;
};

OverrideState& Override() {
    static OverrideState state;
    const Engine* engine = Engine::Current();
    // Having no engine counts as generation 0.
    const uint64_t generation = engine ? engine->GetGeneration() : 0;
    if (generation != state.generation) state = OverrideState{generation, {}};
    return state;
}

std::string RunningSystem() {
    struct utsname name {};
    if (uname(&name) != 0) return "Unknown";
    return std::string(name.sysname) + " " + name.release + " " + name.machine;
}

}  // namespace

std::string SystemInfo::GetOperatingSystem() {
    const std::string& description = Override().description;
    if (!description.empty()) return description;
    static const std::string running = RunningSystem();
    return running;
}

void SystemInfo::SetOperatingSystemOverride(std::string description) {
    Override().description = std::move(description);
}

}  // namespace kelv
