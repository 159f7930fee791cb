/*
 * Joins the configured host of each environment with a fixed path, and keeps those hosts behind
 * one mutex. The setters write the shared storage under the lock. Each address function takes a
 * private copy through GetHosts and does its joining after the lock is released, so string work
 * never holds up another thread. Until hosts are stored they are empty, and an address is then
 * just its path, such as "/app/kelvapi".
 */
#include "core/CommunicationConstants.h"

#include <mutex>

namespace kelv {

namespace {

// Set at start from the settings, read from any thread that builds an address.
std::mutex gHostsMutex;

}  // namespace

// Takes no lock itself, so the caller must hold gHostsMutex for as long as it uses the reference.
// The local static exists from the first call, whatever the order of static initialization.
CommunicationConstants::ServerHosts& CommunicationConstants::Storage() {
    static ServerHosts hosts;
    return hosts;
}

CommunicationConstants::ServerHosts CommunicationConstants::GetHosts() {
    std::lock_guard lock(gHostsMutex);
    // The returned copy is complete before the lock is released, so the caller never sees a
    // half-written string.
    return Storage();
}

void CommunicationConstants::StoreHosts(const ServerHost& development, const ServerHost& test,
                                        const ServerHost& production) {
    // One lock covers all three writes, so no reader gets new and old hosts mixed. The test bridge
    // path keeps its value.
    std::lock_guard lock(gHostsMutex);
    Storage().mDevelopment = development;
    Storage().mTest = test;
    Storage().mProduction = production;
}

void CommunicationConstants::StoreTestBridgePath(const std::string& path) {
    std::lock_guard lock(gHostsMutex);
    Storage().mTestBridgePath = path;
}

using CC = CommunicationConstants;

std::string CC::DevelopmentAPIURL() { return GetHosts().mDevelopment.mHost + "/app/kelvapi"; }
std::string CC::ProductionAPIURL() { return GetHosts().mProduction.mHost + "/app/kelvapi"; }
std::string CC::TestAPIURL() { return GetHosts().mTest.mHost + "/app/kelvapi"; }

std::string CC::DevelopmentWebsiteURL() { return GetHosts().mDevelopment.mHost + "/app"; }
std::string CC::ProductionWebsiteURL() { return GetHosts().mProduction.mHost + "/app"; }
std::string CC::TestWebsiteURL() { return GetHosts().mTest.mHost + "/app"; }

std::string CC::DevelopmentCoachsPageWebsiteURL() { return GetHosts().mDevelopment.mHost; }
std::string CC::ProductionCoachsPageWebsiteURL() { return GetHosts().mProduction.mHost; }
std::string CC::TestCoachsPageWebsiteURL() { return GetHosts().mTest.mHost; }

std::string CC::DevelopmentWebsiteForgotPasswordURL() {
    return GetHosts().mDevelopment.mHost + "/app/forgot.php";
}
std::string CC::ProductionWebsiteForgotPasswordURL() {
    return GetHosts().mProduction.mHost + "/app/forgot.php";
}
std::string CC::TestWebsiteForgotPasswordURL() { return GetHosts().mTest.mHost + "/app/forgot.php"; }

std::string CC::DevelopmentWebsiteExternalSignInURL() {
    return GetHosts().mDevelopment.mHost + "/app/signin.php";
}
std::string CC::ProductionWebsiteExternalSignInURL() {
    return GetHosts().mProduction.mHost + "/app/signin.php";
}
std::string CC::TestWebsiteExternalSignInURL() { return GetHosts().mTest.mHost + "/app/signin.php"; }

std::string CC::DevelopmentWebsiteKELVSignUpURL() {
    return GetHosts().mDevelopment.mHost + "/app/signup.php";
}
std::string CC::ProductionWebsiteKELVSignUpURL() { return GetHosts().mProduction.mHost + "/app/signup.php"; }
std::string CC::TestWebsiteKELVSignUpURL() { return GetHosts().mTest.mHost + "/app/signup.php"; }

std::string CC::DevelopmentWebsiteSportsEngineExternalLoginURL() {
    return GetHosts().mDevelopment.mHost + "/app/app/sportsengineauth.php";
}
std::string CC::ProductionWebsiteSportsEngineExternalLoginURL() {
    return GetHosts().mProduction.mHost + "/app/app/sportsengineauth.php";
}
std::string CC::TestWebsiteSportsEngineExternalLoginURL() {
    // One snapshot supplies both host and folder; two GetHosts calls could straddle a change of
    // settings. The default folder gives host + "/app/app/app/sportsengineauth.php".
    const ServerHosts hosts = GetHosts();
    return hosts.mTest.mHost + hosts.mTestBridgePath + "/sportsengineauth.php";
}

std::string CC::DevelopmentWebsiteTeamSnapExternalLoginURL() {
    return GetHosts().mDevelopment.mHost + "/app/app/teamsnapauth.php";
}
std::string CC::ProductionWebsiteTeamSnapExternalLoginURL() {
    return GetHosts().mProduction.mHost + "/app/app/teamsnapauth.php";
}
std::string CC::TestWebsiteTeamSnapExternalLoginURL() {
    const ServerHosts hosts = GetHosts();
    return hosts.mTest.mHost + hosts.mTestBridgePath + "/teamsnapauth.php";
}

}  // namespace kelv
