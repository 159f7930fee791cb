/*
 * Answers reachability from the local interface list and the host's spelling. IsHostReachable
 * tries the process-wide override first, then the loopback test on the host part, and only then
 * walks the interfaces through IsNetworkReachable. IsLoopbackHost ignores the override.
 */
#include "platform/net/Reachability.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <atomic>
#include <cctype>
#include <string>

namespace kelv {

namespace {

// -1: no override; 0 or 1: the fixed answer.
std::atomic<int> gOverride{-1};

bool IsRoutable(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        const uint32_t ip = ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
        const bool loopback = (ip >> 24) == 127;
        const bool linkLocal = (ip >> 16) == 0xA9FE;  // 169.254.0.0/16
        return ip != 0 && !loopback && !linkLocal;
    }
    if (address->sa_family == AF_INET6) {
        const in6_addr& ip = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        return !IN6_IS_ADDR_LOOPBACK(&ip) && !IN6_IS_ADDR_LINKLOCAL(&ip) && !IN6_IS_ADDR_UNSPECIFIED(&ip);
    }
    return false;
}

// The host part of "host", "host:port", "[v6]" or "[v6]:port", lower-cased.
std::string HostPart(std::string_view host) {
    std::string_view part = host;
    if (part.starts_with('[')) {
        const size_t close = part.find(']');
        // For "[::1]:8080" close is 4, so the three characters from index 1 give "::1". Without a
        // closing bracket, everything after the opening one is kept.
        part = close == std::string_view::npos ? part.substr(1) : part.substr(1, close - 1);
    } else if (part.find(':') != part.rfind(':')) {
        // Two or more colons and no brackets: a bare IPv6 address.
    } else if (const size_t colon = part.find(':'); colon != std::string_view::npos) {
        part = part.substr(0, colon);
    }
    std::string lowered(part);
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

}  // namespace

bool Reachability::IsNetworkReachable() {
    const int forced = gOverride.load();
    if (forced >= 0) return forced == 1;

    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return true;  // cannot tell: do not claim to be offline
    bool reachable = false;
    for (ifaddrs* entry = list; entry && !reachable; entry = entry->ifa_next) {
        // ifa_addr may be null for an interface without an address, so it is tested before
        // IsRoutable reads its family.
        if (!entry->ifa_addr) continue;
        const unsigned flags = entry->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
        reachable = IsRoutable(entry->ifa_addr);
    }
    freeifaddrs(list);
    return reachable;
}

bool Reachability::IsLoopbackHost(std::string_view host) {
    const std::string name = HostPart(host);
    if (name == "localhost" || name == "::1") return true;
    in_addr ip4{};
    // inet_pton accepts only full dotted-quad text, so a name such as "127.example" falls through
    // to false instead of being taken for loopback.
    if (inet_pton(AF_INET, name.c_str(), &ip4) == 1) return (ntohl(ip4.s_addr) >> 24) == 127;
    return false;
}

bool Reachability::IsHostReachable(std::string_view host) {
    const int forced = gOverride.load();
    if (forced >= 0) return forced == 1;
    if (IsLoopbackHost(host)) return true;
    return IsNetworkReachable();
}

void Reachability::SetOverride(std::optional<bool> reachable) {
    gOverride.store(reachable ? (*reachable ? 1 : 0) : -1);
}

}  // namespace kelv
