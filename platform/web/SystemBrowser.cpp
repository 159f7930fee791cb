/*
 * Checks an address, starts the opener program with it and leaves a detached thread to collect the
 * exit status. The opener's name is shared between threads behind a mutex. Open works on its own
 * copy of that name, so a SetOpener during a launch does not disturb it.
 */
#include "platform/web/SystemBrowser.h"

#include "platform/log/Log.h"
#include "platform/web/WebAddress.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace kelv {

namespace {

std::mutex gOpenerMutex;
std::string gOpener = SystemBrowser::kDefaultOpener;

}  // namespace

void SystemBrowser::SetOpener(std::string program) {
    std::lock_guard lock(gOpenerMutex);
    gOpener = program.empty() ? std::string(kDefaultOpener) : std::move(program);
}

std::string SystemBrowser::GetOpener() {
    std::lock_guard lock(gOpenerMutex);
    return gOpener;
}

BrowserOpenResult SystemBrowser::Open(std::string_view address) {
    if (!IsWebAddress(address)) {
        Log::Error("SystemBrowser.Open: refused an address that is not http or https");
        return BrowserOpenResult::Refused;
    }
    std::string program = GetOpener();
    std::string argument(address);
    // posix_spawnp wants writable, null-terminated texts and a null pointer at the end, so both
    // strings are locals that outlive the call.
    std::vector<char*> argv = {program.data(), argument.data(), nullptr};

    pid_t pid = 0;
    // The error comes back as the return value, not in errno.
    const int error = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        Log::Error(Format("SystemBrowser.Open: cannot start [{0}]: {1}", program, std::strerror(error)));
        return BrowserOpenResult::Failed;
    }
    // The opener hands the address to the desktop and exits; reap it so it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait, so EINTR tries again; other errors end it.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return BrowserOpenResult::Launched;
}

}  // namespace kelv
