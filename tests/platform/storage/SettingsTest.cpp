/*
 * Checks that a settings file is turned into a Settings object, that bad input is refused with an
 * error free of secrets, and that loaded secrets are masked in the log. Tests start from one
 * complete JSON fixture, change a field or two, and pass the text to Parse, or write it to a
 * temporary folder and go through LoadFile or Load. The log is shared by the whole process, so the
 * fixture class attaches a memory sink before a test and afterwards removes it and forgets the
 * registered secrets. The last test is separate and checks the host name helpers against a table.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "platform/crypto/Crypto.h"
#include "platform/log/Log.h"
#include "platform/storage/Settings.h"
#include "tests/platform/storage/TempFolder.h"

namespace kelv::storage {
namespace {

using testing::TempFolder;
using Json = nlohmann::json;

// Fixture secrets of the tests' own; never the build's.
const std::string kPassword = "Fixture#Pass-01!";
// The password has 16 characters and this key has 8, the same lengths that MakeFresh produces. The
// refusal cases further down depend on these lengths when they cut or extend the two values.
const std::string kStateKey = "St8Key#1";

// Builds a block of the required size that is the same on every call, so tests can call it again
// instead of keeping a copy. The values run 7, 38, 69 and so on, and wrap at 256: index 8 gives
// 255 and index 9 gives 286 - 256 = 30. As 31 is odd, a value comes back only after 256 bytes, so
// shifted or swapped bytes within that distance show up in a comparison.
std::vector<uint8_t> FixtureBlock() {
    std::vector<uint8_t> block(Settings::kKeyBlockBytes);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 31 + 7);
    return block;
}

// Holds just the fields without which a default Parse fails, plus all three hosts. The test host
// has capitals so that lower-casing can be seen in the result.
Json FixtureJson() {
    return Json{
        {"keyBlock", crypto::Base64Encode(FixtureBlock())},
        {"localFilePassword", kPassword},
        {"stateFileKey", kStateKey},
        {"hosts",
         {{"development", "dev.example.com"},
          {"test", "Test.Example.com:8080"},
          {"production", "127.0.0.1:8443"}}},
    };
}

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A new sink for each test, so that lines logged by an earlier one cannot satisfy or spoil
        // a Contains check.
        mSink = std::make_shared<MemoryLogSink>();
        Log::AddSink(mSink);
    }
    void TearDown() override {
        Log::RemoveSink(mSink);
        // Loading registers secrets with the process-wide log. Left in place, they would go on
        // masking text in the tests that follow.
        Log::ClearSecrets();
    }
    // The default mode keeps the file private, so that a load does not draw the warning about
    // readable secrets. A failed write is recorded with EXPECT, because ASSERT cannot be used in a
    // function that returns a value; the path is returned even then.
    std::string Write(const TempFolder& dir, const std::string& name, const std::string& text,
                      mode_t mode = 0600) {
        const std::string path = dir / name;
        EXPECT_TRUE(Files::WriteTextAtomic(path, text, mode));
        return path;
    }
    std::shared_ptr<MemoryLogSink> mSink;
};

TEST_F(SettingsTest, AFullFileIsReadWithDefaultsForWhatItLeavesOut) {
    Settings s;
    // Parse works on the text alone. The name is only a label here, used in messages and kept as
    // mSourcePath, and no file is written for it.
    const SettingsLoadResult result = Settings::Parse(FixtureJson().dump(), "settings.json", s);
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(s.mKeyBlock, FixtureBlock());
    EXPECT_EQ(s.mLocalFilePassword, kPassword);
    EXPECT_EQ(s.mStateFileKey, kStateKey);
    EXPECT_EQ(s.mDevelopmentHost, "dev.example.com");
    EXPECT_EQ(s.mTestHost, "test.example.com:8080");
    EXPECT_EQ(s.mProductionHost, "127.0.0.1:8443");
    EXPECT_EQ(s.mConnectTimeoutSeconds, 20.0);
    EXPECT_EQ(s.mResponseTimeoutSeconds, 20.0);
    EXPECT_EQ(s.mCaFile, "");
    // Without a tokenHosts field the list is made from the three hosts, after lower-casing and
    // with their ports. Comparing vectors also fixes the order.
    EXPECT_EQ(s.mTokenHosts,
              (std::vector<std::string>{"127.0.0.1:8443", "dev.example.com", "test.example.com:8080"}));
    EXPECT_EQ(s.mWebMessageScheme, "kelvsports");
    EXPECT_EQ(s.mTestSportsEngineBridgePath, "/app/app/sportsengineauth.php");
    EXPECT_EQ(s.mTestTeamSnapBridgePath, "/app/app/teamsnapauth.php");
    EXPECT_EQ(s.mSourcePath, "settings.json");
}

TEST_F(SettingsTest, OptionalMembersOverrideTheDefaults) {
    Json j = FixtureJson();
    j["connectTimeoutSeconds"] = 0.25;
    // A whole number is accepted where the setting is a double.
    j["responseTimeoutSeconds"] = 3;
    j["caFile"] = "certs/devserver.pem";
    // nlohmann/json reads a braced list as an object only if each element is itself a pair that
    // starts with a string. Two plain strings therefore give an array, while the nested pairs in
    // the lines below give objects.
    j["tokenHosts"] = {"files.example.com", "[::1]:9000"};
    j["webMessageScheme"] = "KelvMsg";
    j["testSignInBridges"] = {{"sportsEngine", "/app/app/app/sportsengineauth.php"}, {"teamSnap", "/t.php"}};
    j["providerCookieHosts"] = {{"teamSnap", "sso.example.org"}, {"sportsEngine", "id.example.net"}};
    Settings s;
    ASSERT_TRUE(Settings::Parse(j.dump(), "conf/settings.json", s));
    EXPECT_EQ(s.mConnectTimeoutSeconds, 0.25);
    EXPECT_EQ(s.mResponseTimeoutSeconds, 3.0);
    // A relative path is taken from the folder of the settings file, not from the working
    // directory: "conf/settings.json" and "certs/devserver.pem" give "conf/certs/devserver.pem".
    EXPECT_EQ(s.mCaFile, "conf/certs/devserver.pem");
    // A given list replaces the default one and keeps its own order; sorted, "[" would come before
    // "f".
    EXPECT_EQ(s.mTokenHosts, (std::vector<std::string>{"files.example.com", "[::1]:9000"}));
    EXPECT_EQ(s.mWebMessageScheme, "kelvmsg");
    EXPECT_EQ(s.mTestSportsEngineBridgePath, "/app/app/app/sportsengineauth.php");
    EXPECT_EQ(s.mTestTeamSnapBridgePath, "/t.php");
    EXPECT_EQ(s.mTeamSnapCookieHost, "sso.example.org");
    EXPECT_EQ(s.mSportsEngineCookieHost, "id.example.net");
}

TEST_F(SettingsTest, ABadFieldIsNamedAndNoSecretReachesTheError) {
    const std::string blockBase64 = crypto::Base64Encode(FixtureBlock());
    // One way to spoil the valid fixture, with the field name that the error must then quote.
    struct Case {
        const char* field;
        std::function<void(Json&)> change;
    };
    // Several values are wrong in one respect only. The password ending in a space still has 16
    // characters, and the one ending in two non-ASCII bytes is 14 + 2 = 16 bytes long, so the
    // length alone cannot refuse them. Those two bytes form one valid UTF-8 character, because
    // dump throws on invalid UTF-8. The block without its last four characters is still
    // well-formed Base64, but one to three bytes short. The key with a null byte needs the
    // explicit length 8, or the string would end after "St8".
    const Case cases[] = {
        {"keyBlock", [](Json& j) { j["keyBlock"] = "not base64 !!" + kPassword; }},
        {"keyBlock", [&](Json& j) { j["keyBlock"] = blockBase64.substr(0, blockBase64.size() - 4); }},
        {"keyBlock", [](Json& j) { j["keyBlock"] = 2048; }},
        {"keyBlock", [](Json& j) { j.erase("keyBlock"); }},
        {"localFilePassword", [](Json& j) { j["localFilePassword"] = kPassword.substr(1); }},
        {"localFilePassword", [](Json& j) { j["localFilePassword"] = kPassword.substr(1) + " "; }},
        {"localFilePassword", [](Json& j) { j["localFilePassword"] = kPassword.substr(2) + "\xC3\xA4"; }},
        {"localFilePassword", [](Json& j) { j["localFilePassword"] = Json::array({kPassword}); }},
        {"localFilePassword", [](Json& j) { j.erase("localFilePassword"); }},
        {"stateFileKey", [](Json& j) { j["stateFileKey"] = kStateKey + "9"; }},
        {"stateFileKey", [](Json& j) { j["stateFileKey"] = std::string("St8\0Key1", 8); }},
        {"hosts.production", [](Json& j) { j["hosts"]["production"] = "https://example.com"; }},
        {"hosts.production", [](Json& j) { j["hosts"]["production"] = "example.com/app"; }},
        {"hosts.production", [](Json& j) { j["hosts"]["production"] = "example.com:0"; }},
        {"hosts.production", [](Json& j) { j["hosts"]["production"] = "example.com:65536"; }},
        {"hosts.production", [](Json& j) { j["hosts"]["production"] = "user@example.com"; }},
        {"hosts.production", [](Json& j) { j["hosts"].erase("production"); }},
        {"hosts.test", [](Json& j) { j["hosts"]["test"] = "[::1"; }},
        {"hosts", [](Json& j) { j["hosts"] = "example.com"; }},
        {"connectTimeoutSeconds", [](Json& j) { j["connectTimeoutSeconds"] = 0; }},
        {"connectTimeoutSeconds", [](Json& j) { j["connectTimeoutSeconds"] = "20"; }},
        {"responseTimeoutSeconds", [](Json& j) { j["responseTimeoutSeconds"] = -1; }},
        {"responseTimeoutSeconds", [](Json& j) { j["responseTimeoutSeconds"] = 1e9; }},
        {"caFile", [](Json& j) { j["caFile"] = true; }},
        {"tokenHosts", [](Json& j) { j["tokenHosts"] = "example.com"; }},
        {"tokenHosts[1]",
         [](Json& j) {
             // The index in the reported name counts from zero, so the second entry is
             // tokenHosts[1]. The first entry is valid and must not be blamed.
             j["tokenHosts"] = {"example.com", "http://evil.example"};
         }},
        {"webMessageScheme", [](Json& j) { j["webMessageScheme"] = "1kelv"; }},
        {"webMessageScheme", [](Json& j) { j["webMessageScheme"] = "kelv://"; }},
        {"testSignInBridges.teamSnap",
         [](Json& j) {
             j["testSignInBridges"] = {{"teamSnap", "teamsnapauth.php"}};
         }},
        {"testSignInBridges.sportsEngine",
         [](Json& j) {
             j["testSignInBridges"] = {{"sportsEngine", "/a/../b"}};
         }},
        {"providerCookieHosts.teamSnap",
         [](Json& j) {
             // A port is refused here, although hosts and tokenHosts accept one.
             j["providerCookieHosts"] = {{"teamSnap", "sso.example.org:443"}};
         }},
    };
    for (const Case& c : cases) {
        Json j = FixtureJson();
        c.change(j);
        const std::string text = j.dump();
        SCOPED_TRACE(text.substr(0, 200));
        Settings s;
        // A marker that the fixture never contains, to show whether a failed Parse wrote to the
        // caller's object.
        s.mProductionHost = "unchanged";
        const SettingsLoadResult result = Settings::Parse(text, "bad-settings.json", s);
        ASSERT_FALSE(result);
        EXPECT_NE(result.error.find("bad-settings.json"), std::string::npos) << result.error;
        // The quotes are part of the search, so an error about "hosts.production" does not pass
        // for one about "hosts".
        EXPECT_NE(result.error.find(std::string("\"") + c.field + "\""), std::string::npos) << result.error;
        // The middle of the password is searched for, since the spoiled versions lack the first
        // one or two characters. Characters 2 to 9 are present in each of them.
        EXPECT_EQ(result.error.find(kPassword.substr(2, 8)), std::string::npos) << result.error;
        // Both spoiled state keys begin with these three characters, and they come before the null
        // byte in the second.
        EXPECT_EQ(result.error.find("St8"), std::string::npos) << result.error;
        EXPECT_EQ(result.error.find(blockBase64.substr(0, 12)), std::string::npos) << result.error;
        EXPECT_EQ(s.mProductionHost, "unchanged");  // nothing of a refused file is taken
    }
}

TEST_F(SettingsTest, DamagedJsonIsReportedWithoutQuotingTheText) {
    const std::string whole = FixtureJson().dump();
    // The first text ends eight characters into the password, inside an open string. An empty text
    // must be refused like any other broken one.
    const std::string cases[] = {
        whole.substr(0, whole.find(kPassword) + 8),    // cut inside the password
        "{\"localFilePassword\": " + kPassword + "}",  // the password unquoted
        "",
        "[1, 2",
    };
    for (const std::string& text : cases) {
        Settings s;
        const SettingsLoadResult result = Settings::Parse(text, "settings.json", s);
        ASSERT_FALSE(result);
        EXPECT_NE(result.error.find("settings.json"), std::string::npos);
        EXPECT_NE(result.error.find("not valid JSON"), std::string::npos);
        // The JSON library's own messages can quote what was read last, so passing them on would
        // reveal the password. Six characters are searched for because the cut text holds only
        // eight of them.
        EXPECT_EQ(result.error.find(kPassword.substr(0, 6)), std::string::npos) << result.error;
    }
    Settings s;
    // This is valid JSON, but the top level is not an object. It stands outside the loop because
    // the message "not valid JSON" is not asked of it.
    EXPECT_FALSE(Settings::Parse("[1, 2]", "settings.json", s));
}

TEST_F(SettingsTest, TheFirstSourceThatIsNamedOrPresentIsRead) {
    TempFolder dir;
    // Writes a complete, valid file whose production host marks it, so the host that was loaded
    // tells which file was read.
    auto fileFor = [&](const std::string& name, const std::string& host) {
        Json j = FixtureJson();
        j["hosts"]["production"] = host;
        return Write(dir, name, j.dump());
    };
    const std::string explicitFile = fileFor("explicit.json", "explicit.example");
    const std::string envFile = fileFor("env.json", "env.example");
    const std::string userFile = fileFor("user.json", "user.example");
    const std::string generated = fileFor("generated.json", "generated.example");
    const std::string missing = dir / "missing.json";

    struct Case {
        SettingsSources sources;
        const char* expectedHost;  // nullptr: an error
    };
    // The sources are listed from highest to lowest rank: explicit, environment, user, generated.
    // An empty string means that the source was not named. A missing user file is passed over for
    // the generated one, but a missing explicit or environment file is an error and nothing
    // further down is tried.
    const Case cases[] = {
        {{explicitFile, envFile, userFile, generated}, "explicit.example"},
        {{"", envFile, userFile, generated}, "env.example"},
        {{"", "", userFile, generated}, "user.example"},
        {{"", "", missing, generated}, "generated.example"},
        {{missing, envFile, userFile, generated}, nullptr},  // a named file must exist
        {{"", missing, userFile, generated}, nullptr},
        {{"", "", missing, missing}, nullptr},
        {{"", "", "", ""}, nullptr},
    };
    for (const Case& c : cases) {
        Settings s;
        const SettingsLoadResult result = Settings::Load(c.sources, s);
        if (c.expectedHost == nullptr) {
            EXPECT_FALSE(result);
            EXPECT_FALSE(result.error.empty());
        } else {
            ASSERT_TRUE(result) << result.error;
            EXPECT_EQ(s.mProductionHost, c.expectedHost);
            EXPECT_EQ(s.mSourcePath, result.path);
        }
    }
}

TEST_F(SettingsTest, LoadedSecretsAreMaskedInEveryLaterLogLine) {
    TempFolder dir;
    const std::string path = Write(dir, "settings.json", FixtureJson().dump());
    Settings s;
    // Loading is what makes the log know the secrets; the test registers none of the file's values
    // itself.
    ASSERT_TRUE(Settings::LoadFile(path, s));
    const std::string blockBase64 = crypto::Base64Encode(FixtureBlock());
    Log::Info("password " + kPassword + " key " + kStateKey);
    Log::Info("block " + blockBase64);
    Log::Info("block " + crypto::ToHex(FixtureBlock()));
    const std::vector<uint8_t> block = FixtureBlock();
    // Sixteen bytes from the middle of the block, as a key cut from it would be. Offset 100 is not
    // a multiple of 3, so their Base64 form is grouped differently from that of the whole block
    // and has to be masked in its own right.
    const std::span<const uint8_t> cut(block.data() + 100, 16);
    Settings::RegisterKeyBytesAsSecret(std::vector<uint8_t>(cut.begin(), cut.end()));
    std::string unpadded = crypto::Base64Encode(std::vector<uint8_t>(cut.begin(), cut.end()));
    // Sixteen bytes encode to 24 characters, the last two being "=". Cutting to 22 gives the
    // unpadded form, which must be masked as well.
    unpadded.resize(22);
    Log::Info("key " + crypto::ToHex(std::vector<uint8_t>(cut.begin(), cut.end())) + " " + unpadded);
    for (const std::string& line : mSink->Lines()) {
        EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
        EXPECT_EQ(line.find(kStateKey), std::string::npos) << line;
        // Forty characters stand for the first 30 bytes, so a line that kept only the start of the
        // block is caught too.
        EXPECT_EQ(line.find(blockBase64.substr(0, 40)), std::string::npos) << line;
        EXPECT_EQ(line.find(crypto::ToHex(cut)), std::string::npos) << line;
        EXPECT_EQ(line.find(unpadded), std::string::npos) << line;
    }
}

TEST_F(SettingsTest, ASettingsFileWithSecretsThatOthersCanReadDrawsAWarning) {
    TempFolder dir;
    const std::string open = Write(dir, "open.json", FixtureJson().dump(), 0644);
    const std::string closed = Write(dir, "closed.json", FixtureJson().dump(), 0600);
    Settings s;
    // The private file is loaded first. The sink keeps its lines, so after the open file the
    // warning would be there in any case.
    ASSERT_TRUE(Settings::LoadFile(closed, s));
    EXPECT_FALSE(mSink->Contains("can be read by group or others"));
    ASSERT_TRUE(Settings::LoadFile(open, s));
    EXPECT_TRUE(
        mSink->Contains("Settings file [" + open + "] holds secrets and can be read by group or others"));

    // Without secrets there is nothing to protect.
    const std::string hostsOnly =
        Write(dir, "hosts.json", R"({"hosts": {"production": "example.com"}})", 0644);
    // The warning about the open file is still in the sink and would fail the check below.
    mSink->Clear();
    // This file has no key block or passwords, which a default Parse refuses, so the load is asked
    // for SettingsCheck::Present.
    ASSERT_TRUE(Settings::LoadFile(hostsOnly, s, SettingsCheck::Present));
    EXPECT_FALSE(mSink->Contains("can be read by group or others"));
}

TEST_F(SettingsTest, UnknownFieldsAreIgnoredWithAWarning) {
    Json j = FixtureJson();
    // The misspelling is the point of the test. Spelled correctly, the field would set the timeout
    // to 5, and the default of 20 could not be expected below.
    j["conectTimeoutSeconds"] = 5;
    j["hosts"]["staging"] = "x.example";
    Settings s;
    ASSERT_TRUE(Settings::Parse(j.dump(), "settings.json", s));
    EXPECT_TRUE(mSink->Contains("unknown field \"conectTimeoutSeconds\" ignored"));
    EXPECT_TRUE(mSink->Contains("unknown field \"hosts.staging\" ignored"));
    EXPECT_EQ(s.mConnectTimeoutSeconds, 20.0);
}

TEST_F(SettingsTest, FreshSettingsHaveRandomSecretsAndWriteAPrivateFileThatReadsBack) {
    Settings a, b;
    ASSERT_TRUE(Settings::MakeFresh(a));
    // A second object is needed to tell random secrets from fixed ones.
    ASSERT_TRUE(Settings::MakeFresh(b));
    EXPECT_EQ(a.mKeyBlock.size(), Settings::kKeyBlockBytes);
    EXPECT_NE(a.mKeyBlock, b.mKeyBlock);
    EXPECT_NE(a.mLocalFilePassword, b.mLocalFilePassword);
    EXPECT_EQ(a.mLocalFilePassword.size(), 16u);
    EXPECT_EQ(a.mStateFileKey.size(), 8u);
    for (char c : a.mLocalFilePassword + a.mStateFileKey) {
        // Accepts the codes 33 to 126, which are printable ASCII without the space. A failure
        // prints the code, as the character itself may not be visible.
        EXPECT_TRUE(c > ' ' && c <= '~') << int(c);
    }

    TempFolder dir;
    a.mProductionHost = "127.0.0.1:8443";
    a.mTokenHosts = {"127.0.0.1:8443"};
    a.mCaFile = dir / "dev-ca.pem";
    ASSERT_TRUE(a.Write(dir / "settings.json"));
    // The word struct is required, because the function stat hides the type of the same name. The
    // mask 0777 below drops the file type bits from st_mode.
    struct stat st {};
    ASSERT_EQ(stat((dir / "settings.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    Settings back;
    ASSERT_TRUE(Settings::LoadFile(dir / "settings.json", back));
    EXPECT_EQ(back.mKeyBlock, a.mKeyBlock);
    EXPECT_EQ(back.mLocalFilePassword, a.mLocalFilePassword);
    EXPECT_EQ(back.mStateFileKey, a.mStateFileKey);
    EXPECT_EQ(back.mProductionHost, a.mProductionHost);
    EXPECT_EQ(back.mTokenHosts, a.mTokenHosts);
    EXPECT_EQ(back.mCaFile, a.mCaFile);
    // Comparing the texts also covers fields that the lines above do not compare one by one.
    EXPECT_EQ(back.ToJsonText(), a.ToJsonText());
}

TEST_F(SettingsTest, TheBuildsGeneratedFileIsCompletePrivateAndPointsAtTheLocalServer) {
    Settings s;
    // The path is a macro that has to be defined when the test is compiled, and the file must
    // exist before the test runs.
    const SettingsLoadResult result = Settings::LoadFile(KELV_GENERATED_SETTINGS, s);
    ASSERT_TRUE(result) << result.error;
    struct stat st {};
    ASSERT_EQ(stat(KELV_GENERATED_SETTINGS, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(IsLoopbackHost(s.mProductionHost)) << s.mProductionHost;
    EXPECT_EQ(s.mTokenHosts, std::vector<std::string>{s.mProductionHost});
    EXPECT_FALSE(mSink->Contains("can be read by group or others"));
}

TEST(HostNames, HostsWithPortsAndLoopbackAreRecognised) {
    struct Case {
        const char* text;
        bool valid;
        bool loopback;
    };
    // Loopback means all of 127.x.x.x, localhost in any case and [::1], with or without a port.
    // The last row starts like a loopback address but is an ordinary name, so comparing the
    // beginning of the text is not enough. An IPv6 address needs its brackets, since its colons
    // could not be told from the one before a port. Ports end at 65535, so 99999 is refused, and
    // text that is not valid is not loopback either.
    const Case cases[] = {
        {"example.com", true, false},
        {"api.example.com:8443", true, false},
        {"127.0.0.1:8443", true, true},
        {"127.10.0.1", true, true},
        {"localhost:80", true, true},
        {"LOCALHOST", true, true},
        {"[::1]:9000", true, true},
        {"[::1]", true, true},
        {"[2001:db8::1]:443", true, false},
        {"10.0.0.1", true, false},
        {"", false, false},
        {"example.com:", false, false},
        {"example.com:0", false, false},
        {"example.com:99999", false, false},
        {"https://example.com", false, false},
        {"a b", false, false},
        {"-a.example", false, false},
        {"a..example", false, false},
        {"::1", false, false},
        {"[::1", false, false},
        {"[zz::1]", false, false},
        {"example.com/x", false, false},
        {"u@example.com", false, false},
        {"127.0.0.1.evil.example", true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidHostAndPort(c.text), c.valid) << c.text;
        EXPECT_EQ(IsLoopbackHost(c.text), c.loopback) << c.text;
    }
}

}  // namespace
}  // namespace kelv::storage
