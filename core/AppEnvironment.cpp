/*
 * Keeps one settings object for the process behind a mutex and hands out shared pointers to it, so
 * the lock is held only while a pointer is copied or swapped.
 */
#include "core/AppEnvironment.h"

#include "platform/storage/DataFolders.h"

#include <mutex>

namespace kelv {

namespace {

struct EnvironmentState {
    std::mutex lock;
    std::shared_ptr<const storage::Settings> settings;
};

EnvironmentState& State() {
    // Built on first use, which C++ makes thread-safe, so it also works for calls made during
    // static initialisation.
    static EnvironmentState state;
    return state;
}

}  // namespace

void AppEnvironment::SetSettings(storage::Settings settings) {
    // Has to come before the settings are moved from and published; otherwise another thread could
    // fetch secrets not yet registered.
    settings.RegisterSecrets();
    auto shared = std::make_shared<const storage::Settings>(std::move(settings));
    EnvironmentState& state = State();
    std::lock_guard lock(state.lock);
    state.settings = std::move(shared);
}

std::shared_ptr<const storage::Settings> AppEnvironment::GetSettings() {
    EnvironmentState& state = State();
    std::lock_guard lock(state.lock);
    return state.settings;
}

void AppEnvironment::Reset() {
    EnvironmentState& state = State();
    std::lock_guard lock(state.lock);
    state.settings.reset();
}

std::string AppEnvironment::PersistentDataPath() { return storage::DataFolders::PersistentDataPath(); }

std::string AppEnvironment::ResourcesPath() { return storage::DataFolders::ResourcesPath(); }

}  // namespace kelv
