/*
 * Checks how web addresses are put together from three settings held statically by URIManager: a
 * host for each environment, the current mode and the bridge folder for test mode. The setters
 * validate and store, the mode picks the host, and the getters join scheme, host and path. Since
 * these settings outlast a test, the fixture installs known hosts before each one and puts hosts,
 * folder and mode back afterwards.
 */
#include "core/URIManager.h"

#include <gtest/gtest.h>

#include <string>

namespace kelv {
namespace {

using Mode = URIManager::URIManagerModeEnum;

class URIManagerTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running with the wrong hosts. The port on the
    // test host shows that ports are carried into the addresses.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(
            URIManager::SetHosts("dev.kelv.example", "test.kelv.example:8443", "www.kelv.example", error))
            << error;
    }
    // SetUp sets neither mode nor bridge folder, so the next test relies on the values restored
    // here. Empty hosts are accepted, which makes this reset possible.
    void TearDown() override {
        std::string error;
        URIManager::SetHosts("", "", "", error);
        URIManager::SetTestBridgePath("/app/app/app", error);
        URIManager::SetMode(Mode::Production);
    }
};

TEST_F(URIManagerTest, WithoutSetModeAddressesUseTheProductionHost) {
    EXPECT_TRUE(URIManager::IsInProductionMode());
    EXPECT_EQ(URIManager::GetAPIURL(), "https://www.kelv.example/app/kelvapi");
}

TEST_F(URIManagerTest, EveryAddressFollowsTheCurrentEnvironment) {
    struct Case {
        Mode mode;
        const char* host;
        const char* bridgeFolder;
    };
    const Case cases[] = {
        {Mode::Development, "dev.kelv.example", "/app/app"},
        {Mode::Production, "www.kelv.example", "/app/app"},
        {Mode::Test, "test.kelv.example:8443", "/app/app/app"},
    };
    for (const Case& c : cases) {
        URIManager::SetMode(c.mode);
        const std::string base = std::string("https://") + c.host;
        EXPECT_EQ(URIManager::GetMode(), c.mode);
        EXPECT_EQ(URIManager::GetWebProtocol(), "https://");
        EXPECT_EQ(URIManager::GetAPIURL(), base + "/app/kelvapi");
        EXPECT_EQ(URIManager::GetWebsiteURL(), base + "/app");
        EXPECT_EQ(URIManager::GetWebsiteCoachsPageURL(), base);
        EXPECT_EQ(URIManager::GetWebsiteForgotPasswordURL(), base + "/app/forgot.php");
        EXPECT_EQ(URIManager::GetWebsiteExternalLoginURL(), base + "/app/signin.php");
        EXPECT_EQ(URIManager::GetWebsiteKELVSignUpURL(), base + "/app/signup.php");
        EXPECT_EQ(URIManager::GetWebsiteSportsEngineExternalLoginURL(),
                  base + c.bridgeFolder + "/sportsengineauth.php");
        EXPECT_EQ(URIManager::GetWebsiteTeamSnapExternalLoginURL(),
                  base + c.bridgeFolder + "/teamsnapauth.php");
        EXPECT_EQ(URIManager::IsInDevelopmentMode(), c.mode == Mode::Development);
        EXPECT_EQ(URIManager::IsInProductionMode(), c.mode == Mode::Production);
        EXPECT_EQ(URIManager::IsInTestMode(), c.mode == Mode::Test);
    }
}

// A number that is no mode leaves the current one in force instead of falling back to production.
TEST_F(URIManagerTest, AnUndefinedModeIsIgnored) {
    URIManager::SetMode(Mode::Test);
    URIManager::SetMode(static_cast<Mode>(3));
    EXPECT_EQ(URIManager::GetMode(), Mode::Test);
    URIManager::SetMode(static_cast<Mode>(-1));
    EXPECT_EQ(URIManager::GetAPIURL(), "https://test.kelv.example:8443/app/kelvapi");
}

TEST_F(URIManagerTest, AddressesAreBuiltAtEachCall) {
    const std::string before = URIManager::GetWebsiteURL();
    std::string error;
    // No mode is set in this test, so production applies and the third host is the one that shows.
    ASSERT_TRUE(URIManager::SetHosts("", "", "other.kelv.example", error));
    EXPECT_NE(URIManager::GetWebsiteURL(), before);
    EXPECT_EQ(URIManager::GetWebsiteURL(), "https://other.kelv.example/app");
    EXPECT_EQ(CommunicationConstants::ProductionWebsiteURL(), "other.kelv.example/app");  // no scheme
}

TEST_F(URIManagerTest, PlainHttpIsOnlyForALoopbackHost) {
    struct Case {
        const char* host;
        bool accepted;
        const char* apiURL;  // in production mode, when accepted
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080", true, "http://127.0.0.1:8080/app/kelvapi"},
        {"HTTP://localhost:9000", true, "http://localhost:9000/app/kelvapi"},
        {"http://[::1]:8080", true, "http://[::1]:8080/app/kelvapi"},
        {"http://127.45.0.9", true, "http://127.45.0.9/app/kelvapi"},
        {"https://127.0.0.1:8443", true, "https://127.0.0.1:8443/app/kelvapi"},
        {"127.0.0.1:8443", true, "https://127.0.0.1:8443/app/kelvapi"},
        {"https://www.kelv.example", true, "https://www.kelv.example/app/kelvapi"},
        {"http://www.kelv.example", false, nullptr},
        {"http://128.0.0.1", false, nullptr},
        {"http://127.0.0.1.evil.example", false, nullptr},
        {"http://localhost.evil.example", false, nullptr},
        {"http://[::2]", false, nullptr},
    };
    for (const Case& c : cases) {
        std::string error;
        // Each round starts from the same host; otherwise a refused case would find the host
        // accepted in an earlier round, and the check that the old one stays would fail.
        ASSERT_TRUE(URIManager::SetHosts("", "", "www.kelv.example", error));
        EXPECT_EQ(URIManager::SetHosts("", "", c.host, error), c.accepted) << c.host;
        if (c.accepted) {
            EXPECT_EQ(URIManager::GetAPIURL(), c.apiURL) << c.host;
        } else {
            EXPECT_NE(error.find(c.host), std::string::npos) << error;
            EXPECT_EQ(URIManager::GetAPIURL(), "https://www.kelv.example/app/kelvapi") << c.host;
        }
    }
}

// Ports 0 and 65536 lie just outside the valid range of 1 to 65535. Brackets must close and may be
// followed only by a port, as in "[::1]:8080".
TEST_F(URIManagerTest, AHostIsANameOrAddressWithAPortAndNothingElse) {
    const char* refused[] = {
        "www.kelv.example/app",
        "user@www.kelv.example",
        "www.kelv.example:0",
        "www.kelv.example:65536",
        "www.kelv.example:",
        "www.kelv.example?x=1",
        "ftp://www.kelv.example",
        "https://",
        "www..kelv.example",
        "www kelv.example",
        "[::1",
        "[::1]x",
        "www.kelv.example:80:81",
    };
    for (const char* host : refused) {
        std::string error;
        EXPECT_FALSE(URIManager::SetHosts(host, "", "", error)) << host;
        // The message has to name the setting at fault, here the first argument.
        EXPECT_NE(error.find("development"), std::string::npos) << error;
    }
    // A refused host changes none of the three.
    std::string error;
    // The bad host comes last, so storing the first two before checking the third would show up as
    // "dev2" below.
    EXPECT_FALSE(URIManager::SetHosts("dev2.kelv.example", "test2.kelv.example", "bad/host", error));
    URIManager::SetMode(Mode::Development);
    EXPECT_EQ(URIManager::GetWebsiteURL(), "https://dev.kelv.example/app");
}

TEST_F(URIManagerTest, TheTestBridgeFolderIsASettingOfPlainSegments) {
    std::string error;
    // The folder setting only shows in test mode.
    URIManager::SetMode(Mode::Test);
    ASSERT_TRUE(URIManager::SetTestBridgePath("/app/app", error)) << error;
    EXPECT_EQ(URIManager::GetWebsiteTeamSnapExternalLoginURL(),
              "https://test.kelv.example:8443/app/app/teamsnapauth.php");
    // A path needs a leading slash and no trailing one, and its segments can't be empty, ".." or
    // hold a blank or question mark. After these refusals the accepted "/app/app" must still be in
    // use.
    for (const char* path : {"app", "/app/", "/app/../x", "/app//x", "/app?x", "/a b"}) {
        EXPECT_FALSE(URIManager::SetTestBridgePath(path, error)) << path;
    }
    EXPECT_EQ(URIManager::GetWebsiteSportsEngineExternalLoginURL(),
              "https://test.kelv.example:8443/app/app/sportsengineauth.php");
}

}  // namespace
}  // namespace kelv
