/*
 * Works out where the app keeps its data, resources and settings, and makes the data folder when
 * needed. One mutex-guarded state holds the overrides, and a path is worked out afresh per call
 * from its override, else from the environment or the program's location. The public functions
 * take the mutex and the helpers above them do not, so a helper handed the state relies on its
 * caller's lock.
 */
#include "platform/storage/DataFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/log/Log.h"

namespace kelv::storage {

namespace {

struct State {
    std::mutex mutex;
    std::string persistentOverride;
    std::string resourcesOverride;
    std::string configOverride;
    bool persistentPrepared = false;
    bool persistentFailureLogged = false;
};

// A function-local static is built on first use, under the language's own thread-safe guard, so
// even callers in other static initialisers find it ready.
State& Folders() {
    static State state;
    return state;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    // getpwuid_r stores the entry's strings in this buffer, so pw_dir has to be copied into the
    // returned string before the buffer goes.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

// XDG base folders must be absolute; a relative value is ignored, as the XDG rules say.
std::string XdgFolder(const char* variable, const char* homeRelativeDefault) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return Files::Join(value, DataFolders::kAppFolderName);
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    return Files::Join(Files::Join(home, homeRelativeDefault), DataFolders::kAppFolderName);
}

std::string ProgramFolder() {
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return ".";
    // readlink adds no terminating zero, so the length comes from n: /opt/app/run gives /opt/app.
    return Files::FolderOf(std::string_view(buffer.data(), static_cast<size_t>(n)));
}

// The caller must hold the mutex. An override is used as given, without the app folder name added.
std::string PersistentPathLocked(State& s) {
    return s.persistentOverride.empty() ? XdgFolder("XDG_DATA_HOME", ".local/share") : s.persistentOverride;
}

}  // namespace

FileStatus DataFolders::PreparePersistentDataPath() {
    State& s = Folders();
    std::lock_guard lock(s.mutex);
    const std::string path = PersistentPathLocked(s);
    if (path.empty()) return FileStatus::Failure("No persistent data folder: no home folder is known");
    // The flag alone is not enough: a folder deleted while the app runs is made again below.
    if (s.persistentPrepared && Files::FolderExists(path)) return FileStatus::Success();
    FileStatus status = Files::CreateFolders(path, 0700);
    s.persistentPrepared = status.ok;
    if (!status.ok && !s.persistentFailureLogged) {
        s.persistentFailureLogged = true;
        Log::Error(Format("DataFolders: cannot create the persistent data folder: {0}", status.error));
    }
    return status;
}

std::string DataFolders::PersistentDataPath() {
    // Must finish before the lock below is taken: it locks the same non-recursive mutex and would
    // deadlock inside it.
    PreparePersistentDataPath();
    State& s = Folders();
    std::lock_guard lock(s.mutex);
    return PersistentPathLocked(s);
}

std::string DataFolders::ResourcesPath() {
    State& s = Folders();
    std::lock_guard lock(s.mutex);
    if (!s.resourcesOverride.empty()) return s.resourcesOverride;
    return Files::Join(ProgramFolder(), "resources");
}

std::string DataFolders::ConfigPath() {
    State& s = Folders();
    std::lock_guard lock(s.mutex);
    if (!s.configOverride.empty()) return s.configOverride;
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

void DataFolders::SetPersistentDataPath(std::string path) {
    State& s = Folders();
    std::lock_guard lock(s.mutex);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    s.persistentOverride = std::move(path);
    // Both flags describe the old path. Clearing them gets the new folder created and lets its
    // first failure be logged.
    s.persistentPrepared = false;
    s.persistentFailureLogged = false;
}

void DataFolders::SetResourcesPath(std::string path) {
    State& s = Folders();
    std::lock_guard lock(s.mutex);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    s.resourcesOverride = std::move(path);
}

void DataFolders::SetConfigPath(std::string path) {
    State& s = Folders();
    std::lock_guard lock(s.mutex);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    s.configOverride = std::move(path);
}

void DataFolders::Reset() {
    State& s = Folders();
    std::lock_guard lock(s.mutex);
    s.persistentOverride.clear();
    s.resourcesOverride.clear();
    s.configOverride.clear();
    s.persistentPrepared = false;
    s.persistentFailureLogged = false;
}

}  // namespace kelv::storage
