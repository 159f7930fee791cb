#pragma once
// The platform's view of whether the network can be reached. It never blocks and never sends a
// packet: it looks at the local interfaces and at the server host's address as written, without
// resolving names, so it is safe to ask from a frame and on a machine with no network at all.

#include <optional>
#include <string_view>

namespace kelv {

class Reachability {
public:
    // True when some interface other than loopback is up and running with a routable address
    // (link-local addresses do not count).
    static bool IsNetworkReachable();

    // True for a host on this machine ("localhost", 127.0.0.0/8, ::1; a port may follow), which needs
    // no network; otherwise IsNetworkReachable().
    static bool IsHostReachable(std::string_view host);

    // True for a loopback host as IsHostReachable reads it.
    static bool IsLoopbackHost(std::string_view host);

    // Tests: a fixed answer for both queries instead of the platform's view; nullopt restores it.
    static void SetOverride(std::optional<bool> reachable);
};

}  // namespace kelv
