#pragma once
// The current server environment and the addresses of the server interface and of the maker's
// web pages in it. Every address is built at the call from the current environment and the
// configured hosts: nothing is cached, so a change shows in the next address built.
//
// Addresses are always "https://", except for a loopback host that the settings give with an
// explicit "http://" (the stand-in server of the tests). A host that is not on the loopback
// interface is refused with a plain scheme: sign-in sends passwords and every request a token.

#include "core/CommunicationConstants.h"

#include <atomic>
#include <string>
#include <string_view>

namespace kelv {

class URIManager {
public:
    URIManager() = delete;

    enum class URIManagerModeEnum { Development = 0, Production = 1, Test = 2 };

    // ========================================================================================
    // [SECTION] Addresses in the current environment (Development, Test; any other value
    // takes the production host)
    // ========================================================================================
    static std::string GetWebProtocol();  // the current environment's scheme
    static std::string GetAPIURL();       // the server client appends "/" and the path segments
    static std::string GetWebsiteURL();
    static std::string GetWebsiteCoachsPageURL();
    static std::string GetWebsiteForgotPasswordURL();
    static std::string GetWebsiteExternalLoginURL();
    static std::string GetWebsiteKELVSignUpURL();
    static std::string GetWebsiteSportsEngineExternalLoginURL();
    static std::string GetWebsiteTeamSnapExternalLoginURL();

    // ========================================================================================
    // [SECTION] Environment (Production until SetMode is called)
    // ========================================================================================
    static URIManagerModeEnum GetMode();
    static bool IsInDevelopmentMode();
    static bool IsInProductionMode();
    static bool IsInTestMode();
    // A value the enumeration does not define is ignored.
    static void SetMode(URIManagerModeEnum mode);

    // ========================================================================================
    // [SECTION] Settings, applied once at start (all hosts are empty until then)
    // ========================================================================================
    // Each host is a name or address with an optional port ("kelv.example", "127.0.0.1:8443",
    // "[::1]:8443"), optionally preceded by "https://", or by "http://" for a loopback host. An
    // empty host stays unset. On any invalid host nothing changes and the error text names it.
    static bool SetHosts(std::string_view development, std::string_view test, std::string_view production,
                         std::string& errorText);
    // The test environment's folder of the two sign-in bridges ("/app/app/app" until set): empty,
    // or '/' followed by path segments, without a trailing '/'.
    static bool SetTestBridgePath(std::string_view path, std::string& errorText);

private:
    using AddressConstant = std::string (*)();
    static std::string Build(AddressConstant development, AddressConstant test, AddressConstant production);
    static std::string SchemeFor(URIManagerModeEnum mode);

    static std::atomic<URIManagerModeEnum> mURIManagerMode;
};

}  // namespace kelv
