#pragma once
// SystemInfo: the operating system's description, as components that adapt to a platform read it
// ("Linux 6.1.0-18-amd64 x86_64" here; on a phone it names the system and its API level).

#include <string>

namespace kelv {

class SystemInfo {
public:
    SystemInfo() = delete;

    // The override when one is set, else the running system's name, release and machine.
    static std::string GetOperatingSystem();
    // Stands in for another system (tests, and back ends that know better); an empty text returns
    // to the running system. Belongs to the current engine: a new engine starts without it.
    static void SetOperatingSystemOverride(std::string description);
};

}  // namespace kelv
