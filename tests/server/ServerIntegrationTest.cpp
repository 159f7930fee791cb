// The server client and the download queue against the stand-in server over HTTPS on 127.0.0.1,
// through the real HTTP client.

#include "core/CommunicationConstants.h"
#include "core/EncryptionDecryption.h"
#include "core/EncryptionKeyManager.h"
#include "core/StorageManager.h"
#include "server/ActionManager.h"
#include "server/CommunicationManager.h"
#include "server/DownloadManager.h"
#include "tests/server/CommsTestSupport.h"
#include "tools/devserver/DevServerLauncher.h"

#include <arpa/inet.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kelv {
namespace {

using namespace std::chrono_literals;
using namespace kelv::testing;
using CM = CommunicationManager;
using CS = CM::CommunicationStatus;
using CC = CommunicationConstants;
using CP = CommunicationPackages;
using DS = DownloadManager::DownloadStatus;
using Clock = std::chrono::steady_clock;

// Everything the tests generate goes under the build directory: certificates, rules, log, journal.
// The source directory is only read, for the certificate script and the fixtures.
const std::string kBinary = KELV_BINARY_DIR;
const std::string kSource = KELV_SOURCE_DIR;
constexpr const char* kUser = "coach@example.com";
constexpr const char* kPassword = "kelv-demo-2024";

// Reads the file byte for byte. A file that can't be opened gives an empty string and no error, so
// callers check for content where an absent file could mislead them.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One token of a control rule, quoted so that blanks and quotes survive.
std::string Quoted(const std::string& token) {
    // Quotes and backslashes get a backslash in front: body={"name":3} becomes
    // "body={\"name\":3}". A line break is not escaped and would split the rule, because the
    // control file holds one rule per line.
    std::string out = "\"";
    for (char c : token) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

// One server process is started for the whole suite, and each test builds its own CommsApp against
// it. Tests steer the server by rewriting its control file through SetRules and learn what it
// received from its journal through Received. Since server, rules and journal are shared, rules
// are emptied after each test and journal counts are compared as differences.
class ServerIntegrationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        sWork = kBinary + "/tests/server/integration";
        std::filesystem::create_directories(sWork);
        sCertificates = kBinary + "/devcert";
        // A second certificate that the server does not use. The certificate test gives it to the
        // client as its trusted one, so that the handshake must fail.
        sOtherCertificates = sWork + "/other-cert";
        ASSERT_TRUE(DevServerLauncher::MakeCertificate(kSource + "/scripts/make-dev-cert", sCertificates));
        ASSERT_TRUE(
            DevServerLauncher::MakeCertificate(kSource + "/scripts/make-dev-cert", sOtherCertificates));
        sControl = sWork + "/rules.txt";
        // Rules left from an earlier run would otherwise be in force from the first request.
        std::filesystem::remove(sControl);
        DevServerLauncher::Options options;
        options.mExecutable = kBinary + "/tools/devserver/devserver";
        options.mFixtures = kSource + "/tools/devserver/fixtures";
        options.mCertFile = sCertificates + "/devserver.crt";
        options.mKeyFile = sCertificates + "/devserver.key";
        options.mControlFile = sControl;
        options.mLogFile = sWork + "/devserver.log";
        sJournal = sWork + "/journal.jsonl";
        // The journal also starts fresh, so that it holds only the requests of this run.
        std::filesystem::remove(sJournal);
        options.mJournalFile = sJournal;
        sServer = new DevServerLauncher();
        std::string error;
        ASSERT_TRUE(sServer->Start(options, error)) << error;
    }
    static void TearDownTestSuite() {
        // Deleting a null pointer does nothing, so this also holds when the setup gave up before
        // creating the launcher.
        delete sServer;
        sServer = nullptr;
    }
    // An empty list takes all rules away, so that a delay or an error status set by one test can't
    // reach the next.
    void TearDown() override { SetRules({}); }

    // The options name no port, so it is asked from the running launcher. This can only be used
    // after the suite has started the server.
    static std::string Host() { return "127.0.0.1:" + std::to_string(sServer->Port()); }

    // Settings for a client that uses the real transport and trusts the server's own certificate.
    // Both time limits lie below the 15 s that RunUntil waits by default, so a stuck request ends
    // with a status before the waiting loop gives up.
    static CommsApp::Options AppOptions() {
        CommsApp::Options options;
        options.mHost = Host();
        options.mCaFile = sCertificates + "/devserver.crt";
        options.mFakeTransport = false;
        options.mConnectTimeoutSeconds = 5;
        options.mResponseTimeoutSeconds = 10;
        return options;
    }

    // Replaces the whole rule list; rules from an earlier call do not stay.
    static void SetRules(const std::vector<std::string>& rules) {
        // The list is written next to the control file and then renamed over it, so that the
        // server, which may read at any moment, sees either the old list or the new one and never
        // half of it.
        const std::string temporary = sControl + ".new";
        {
            // The inner block closes the stream, and so writes out its buffer, before the rename
            // below.
            std::ofstream out(temporary, std::ios::trunc);
            for (const std::string& rule : rules) out << rule << '\n';
        }
        std::filesystem::rename(temporary, sControl);
        // The server reads the file again when it changes; give it a moment to notice.
        std::this_thread::sleep_for(150ms);
    }

    // Runs frames in real time until `done` or the limit.
    static bool RunUntil(CommsApp& app, const std::function<bool()>& done,
                         std::chrono::milliseconds limit = 15s) {
        // The condition is tested before the first frame, so one that already holds runs no frame
        // at all. A false return means the limit passed.
        const auto deadline = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() > deadline) return false;
            // The application is told that a sixtieth of a second went by, while the real pause is
            // about 2 ms. Waits counted in frame time can therefore pass faster than the clock,
            // while the limit here is real time.
            app.Frames(1, 1.f / 60.f);
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    // Receives one typed reply. The callback keeps a pointer to this object, so it must stay in
    // place until the reply has come, and each request in flight needs its own.
    template <class Response>
    struct Reply {
        // Empty until the callback has run, which is what the waiting loops test. A failed request
        // sets it as well.
        std::optional<CS> mStatus;
        std::string mError;
        Response mResponse;
        CM::ResponseCallback<Response> Callback() {
            return [this](CS status, const std::string&, bool, const std::string& error,
                          const Response& response, const std::any&) {
                mStatus = status;
                mError = error;
                mResponse = response;
            };
        }
    };

    // Signs in for real and puts the token into the session.
    static std::string SignIn(CommsApp& app) {
        // EXPECT is used throughout because ASSERT can't be used in a function that returns a
        // value. After a failed login the test goes on with whatever token the reply holds.
        Reply<CP::AuthenticationResponse> login;
        EXPECT_TRUE(app.Comms().SendLoginRequest(kUser, kPassword, login.Callback()));
        EXPECT_TRUE(RunUntil(app, [&] { return login.mStatus.has_value(); }));
        EXPECT_EQ(login.mStatus, CS::Success) << login.mError;
        app.SignIn(login.mResponse.mResponse.mAuthenticationToken);
        return login.mResponse.mResponse.mAuthenticationToken;
    }

    // Asks for team 2001 and waits for its outcome. NotInitialized is returned when no reply came
    // in time, which none of the tests expects, so a missing reply can't pass for a result.
    static CS TeamStatus(CommsApp& app, CP::TeamProfileResponse* out = nullptr) {
        Reply<CP::TeamProfileResponse> team;
        EXPECT_TRUE(app.Comms().SendTeamProfileRequestUsingUserState("2001", team.Callback()));
        EXPECT_TRUE(RunUntil(app, [&] { return team.mStatus.has_value(); }));
        if (out) *out = team.mResponse;
        return team.mStatus.value_or(CS::NotInitialized);
    }

    // Downloads one asset through the queue and returns the outcome.
    static DS Download(CommsApp& app, const std::string& assetID) {
        // Filled by the queue's callback. Unknown is returned if that never runs, alongside the
        // failure already recorded for the wait.
        std::optional<DS> outcome;
        int32_t id = 0;
        EXPECT_EQ(DownloadManager::Instance()->AddDownloadRequestUsingAssetID(
                      assetID, [&](DS status, const CP::AssetPackage&, const std::any&) { outcome = status; },
                      {}, id),
                  DownloadManager::ListStatus::Success);
        EXPECT_TRUE(RunUntil(app, [&] { return outcome.has_value(); }));
        return outcome.value_or(DS::Unknown);
    }

    // How many requests of that method and path the server has received so far.
    static int Received(const std::string& method, const std::string& path) {
        // Reads the journal from the start on each call. It covers the whole suite, so a caller
        // takes a count before and after its own requests and compares the two.
        std::ifstream in(sJournal);
        int count = 0;
        for (std::string line; std::getline(in, line);) {
            // The last argument turns exceptions off: a line that can't be parsed, such as one the
            // server is still writing, gives a discarded value that is not an object and is
            // skipped.
            const auto entry = nlohmann::json::parse(line, nullptr, false);
            if (entry.is_object() && entry.value("method", "") == method && entry.value("path", "") == path)
                ++count;
        }
        return count;
    }

    static inline std::string sWork, sCertificates, sOtherCertificates, sControl, sJournal;
    static inline DevServerLauncher* sServer = nullptr;
};

TEST_F(ServerIntegrationTest, SignInUserTeamPlanAndConfigurationRepliesFillTheirRecords) {
    CommsApp app(AppOptions());
    Reply<CP::AuthenticationResponse> login;
    ASSERT_TRUE(app.Comms().SendLoginRequest(kUser, kPassword, login.Callback()));
    ASSERT_TRUE(RunUntil(app, [&] { return login.mStatus.has_value(); }));
    ASSERT_EQ(login.mStatus, CS::Success) << login.mError;
    // A reference into `login`, which stays alive to the end of the test.
    const CP::AuthenticationPackage& auth = login.mResponse.mResponse;
    EXPECT_FALSE(auth.mAuthenticationToken.empty());
    EXPECT_EQ(auth.mUserID, "1001");
    EXPECT_EQ(auth.mConfigurationID, "501");
    EXPECT_EQ(auth.mLanguageCode, "en");
    // The requests below take their token from the session, so it has to be there before any of
    // them is sent.
    app.SignIn(auth.mAuthenticationToken);

    // Five requests are in flight together, each with its own Reply, and the wait ends only when
    // all have an outcome. This also shows that replies reach the right callbacks, whatever order
    // they arrive in.
    Reply<CP::UserMeResponse> me;
    ASSERT_TRUE(app.Comms().SendUserMeRequestUsingUserState(me.Callback()));
    Reply<CP::UserProfileResponse> profile;
    ASSERT_TRUE(app.Comms().SendUserProfileRequestUsingUserState("1001", profile.Callback()));
    Reply<CP::TeamProfileResponse> team;
    ASSERT_TRUE(app.Comms().SendTeamProfileRequestUsingUserState("2001", team.Callback()));
    Reply<CP::PracticePlanProfileResponse> plan;
    ASSERT_TRUE(app.Comms().SendPracticePlanRequestUsingUserState("4001", plan.Callback()));
    Reply<CP::ConfigurationResponse> configuration;
    ASSERT_TRUE(app.Comms().SendConfigurationRequestUsingUserState("501", configuration.Callback()));
    ASSERT_TRUE(RunUntil(app, [&] {
        return me.mStatus && profile.mStatus && team.mStatus && plan.mStatus && configuration.mStatus;
    }));

    EXPECT_EQ(me.mStatus, CS::Success);
    EXPECT_EQ(me.mResponse.mResponse.mUserID, "1001");
    EXPECT_EQ(profile.mStatus, CS::Success);
    EXPECT_EQ(profile.mResponse.mResponse.mFirstName, "Casey");
    EXPECT_EQ(profile.mResponse.mResponse.mTeamIDs, std::vector<std::string>{"2001"});
    EXPECT_EQ(team.mStatus, CS::Success);
    const CP::TeamProfilePackage& t = team.mResponse.mResponse;
    EXPECT_EQ(t.mTeamID, "2001");
    EXPECT_EQ(t.mName, "KELV Demo FC U12");
    EXPECT_EQ(t.mLogoImageAssetID, "3002");
    EXPECT_EQ(t.mSportAssetFormat, "sport");
    EXPECT_NE(t.mSportAssetServerLocation.find("?"), std::string::npos);
    // Fatal, as are the size checks further down, because the next lines index into the list.
    ASSERT_EQ(t.GetNumPracticePlans(), 1);
    EXPECT_EQ(t.GetPracticePlan(0)->mPracticePlanID, "4001");
    EXPECT_EQ(t.GetPracticePlan(0)->mPracticePlanVersion, "20240310120000");
    EXPECT_EQ(plan.mStatus, CS::Success);
    const CP::PracticePlanProfilePackage& p = plan.mResponse.mResponse;
    EXPECT_EQ(p.mID, "4001");
    EXPECT_EQ(p.mTitle, "Tuesday passing session");
    ASSERT_EQ(p.mPracticePlanAssets.size(), 11u);
    EXPECT_EQ(p.mPracticePlanAssets[0].mAssetFormat, "playbook");
    ASSERT_EQ(p.mPracticePlanAssets[0].mSupportingAssets.size(), 1u);
    EXPECT_EQ(p.mPracticePlanAssets[0].mSupportingAssets[0].mAssetID, "3102");
    EXPECT_EQ(configuration.mStatus, CS::Success);
    EXPECT_EQ(configuration.mResponse.mResponse.mClubName, "KELV Demo FC");
    EXPECT_EQ(configuration.mResponse.mResponse.mClubImageAssetID, "3001");
    EXPECT_EQ(configuration.mResponse.mResponse.mForceUpgradeVersionMajor, "2");
}

TEST_F(ServerIntegrationTest, AssetsAreLocatedFetchedAndStoredEncryptedButPicturesPlain) {
    CommsApp app(AppOptions());
    StorageManager* storage = StorageManager::Instance();
    DownloadManager::Instance();
    SignIn(app);

    ASSERT_EQ(Download(app, "3101"), DS::Success);  // a playbook
    ASSERT_EQ(Download(app, "3001"), DS::Success);  // a picture

    const std::string source = ReadFile(kSource + "/tests/fixtures/content/playbook-basic.3px");
    // ReadFile gives an empty string for a missing fixture. Checked here, because the comparison
    // with the stored bytes would pass against an empty source.
    ASSERT_FALSE(source.empty());
    // Read straight from the disk and not through the storage manager, so that the check sees the
    // bytes as they lie there.
    const std::string stored = ReadFile(app.DataPath() + "/3101.3px");
    EXPECT_NE(stored, source) << "stored encrypted";
    // The test decrypts the file itself with the default local storage key, which shows that the
    // stored bytes are the playbook in encrypted form and not merely different from it.
    const EncryptionKey* key = nullptr;
    ASSERT_EQ(EncryptionKeyManager::Instance()->GetKey(
                  EncryptionKeyManager::GetDefaultLocalStorageResident128BitKeyID(), key),
              EncryptionKeyManager::ErrorEnum::None);
    std::optional<EncryptionDecryption::Bytes> decrypted;
    ASSERT_EQ(
        EncryptionDecryption::DecryptBytes(
            std::span(reinterpret_cast<const uint8_t*>(stored.data()), stored.size()), key, key, decrypted),
        EncryptionDecryption::ErrorCodeEnum::None);
    ASSERT_TRUE(decrypted);
    EXPECT_EQ(std::string(decrypted->begin(), decrypted->end()), source);

    const std::string picture = ReadFile(app.DataPath() + "/3001.png");
    // The PNG signature alone is eight bytes, so a longer file has content behind it.
    ASSERT_GT(picture.size(), 8u);
    // The hexadecimal escape ends at P, which is not a hex digit, so the literal is the four bytes
    // 0x89, P, N, G.
    EXPECT_EQ(picture.substr(0, 4), "\x89PNG") << "pictures are stored as they came";

    for (const char* id : {"3101", "3001"}) {
        const std::optional<StoredAsset> asset = storage->GetAssetFromID(id);
        ASSERT_TRUE(asset) << id;
        EXPECT_TRUE(asset->GetAvailable());
        EXPECT_EQ(asset->GetLocalStorageContainer(), StoredAsset::StorageContainerEnum::StandAloneFile);
    }
    EXPECT_EQ(storage->GetAssetFromID("3001")->GetSizeInBytes(), static_cast<int64_t>(picture.size()));
    // The recorded size is that of the plain content, measured against the fixture and not against
    // the encrypted file.
    EXPECT_EQ(storage->GetAssetFromID("3101")->GetSizeInBytes(), static_cast<int64_t>(source.size()));
}

TEST_F(ServerIntegrationTest, UsageActionsArePostedAndLeaveTheQueueOnceTheServerAcceptsThem) {
    CommsApp app(AppOptions());
    ActionManager* actions = ActionManager::Instance();
    SignIn(app);
    // Taken first, because the journal may already hold posts from other tests.
    const int before = Received("POST", "/app/kelvapi/actions");
    // The rule applies to one request only, so the second post reaches the server's normal
    // handling.
    SetRules({"POST /app/kelvapi/actions status=500 times=1"});  // the first post is refused

    ActionManager::Action opened;
    opened.SetActionCode(ActionCodeEnum::OpenedFile);
    opened.SetActionTarget("3101");
    opened.SetActionUTCDateTime(ActionManager::UtcNow());
    actions->AddActionToSendQueue(&opened);
    // An action moves from waiting to queued to sent, so a single counter may read zero while the
    // action sits in another stage. Only a sum of zero means that it has left for good.
    auto settled = [&] {
        return actions->GetNumActionsToBeQueued() + actions->GetNumQueuedActions() +
                   actions->GetNumSentActions() ==
               0;
    };
    // Guards the wait below: if nothing were pending, RunUntil would return at once and the test
    // would prove nothing about sending.
    ASSERT_FALSE(settled());
    // A longer limit than usual, because the action has to be posted twice before it leaves.
    ASSERT_TRUE(RunUntil(app, settled, 20s));
    EXPECT_EQ(Received("POST", "/app/kelvapi/actions") - before, 2) << "refused once, then accepted";
}

TEST_F(ServerIntegrationTest, AnUnknownTokenGivesNotLoggedIn) {
    CommsApp app(AppOptions());
    StorageManager::Instance();
    DownloadManager::Instance();
    // Puts the token into the session without asking the server, so the refusal comes with the
    // first request that uses it.
    app.SignIn("tok-not-issued-by-the-server");
    EXPECT_EQ(TeamStatus(app), CS::NotLoggedIn);
    // The same refusal must also come through the download queue, which reports it in its own
    // status type.
    EXPECT_EQ(Download(app, "3101"), DS::NotLoggedIn);
}

TEST_F(ServerIntegrationTest, ASlowServerGivesTheTimeOutStatuses) {
    // One rule for each way of being slow: the team reply starts late, while the file begins at
    // once and then stops after 200 of its 50000 bytes.
    SetRules({"GET /app/kelvapi/teams/* delay=4000",
              "GET /files/* status=200 bytes=50000 chunk=100 stall-after=200"});
    CommsApp::Options options = AppOptions();
    // Applies to the sign-in too, which no rule slows down.
    options.mResponseTimeoutSeconds = 0.5;
    CommsApp app(options);
    StorageManager::Instance();
    DownloadManager::Instance();
    SignIn(app);
    const auto started = Clock::now();
    EXPECT_EQ(TeamStatus(app), CS::ServerReponseTimedOut);
    // Shows that the short limit was the one in force: 3 s leaves room above 0.5 s but rules out
    // the 10 s of AppOptions.
    EXPECT_LT(Clock::now() - started, 3s);
    EXPECT_EQ(Download(app, "3001"), DS::Timeout) << "a file that stops arriving";
    // The 200 bytes that did arrive must not be left behind as if they were the picture.
    EXPECT_FALSE(std::filesystem::exists(app.DataPath() + "/3001.png"));
}

TEST_F(ServerIntegrationTest, AServerThatNeverCompletesTheHandshakeGivesTheConnectTimeOut) {
    // The kernel accepts the connection; nobody ever answers the TLS handshake.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    // Zeroed, so the port is 0 and the kernel picks a free one at bind.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    // Must hold the size of the structure before the call; getsockname then fills in the address
    // with the chosen port.
    socklen_t length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    CommsApp::Options silent = AppOptions();
    // The port comes back in network byte order, hence ntohs.
    silent.mHost = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    silent.mConnectTimeoutSeconds = 0.4;
    CommsApp silentApp(silent);
    Reply<CP::AuthenticationResponse> login;
    ASSERT_TRUE(silentApp.Comms().SendLoginRequest(kUser, kPassword, login.Callback()));
    ASSERT_TRUE(RunUntil(
        silentApp, [&] { return login.mStatus.has_value(); }, 5s));
    // The TCP connection itself succeeds, so this shows that the connect limit also covers the TLS
    // handshake.
    EXPECT_EQ(login.mStatus, CS::ConnectionTimedOut);
    EXPECT_EQ(login.mError, CC::ServerConnectionTimedOutError);
    // The listener has to stay open until the outcome is in. Closed earlier, the connection would
    // be refused or reset and not time out.
    close(listener);
}

TEST_F(ServerIntegrationTest, ASeeOtherIsNotFollowed) {
    CommsApp app(AppOptions());
    const std::string token = SignIn(app);
    // Points at a page the server really has, so a client that followed it would get a proper
    // reply and leave a trace in the journal.
    const std::string elsewhere = "header=Location:https://" + Host() + "/app/kelvapi/users/me";
    SetRules({"POST /app/kelvapi/logout status=303 " + elsewhere,
              "GET /app/kelvapi/teams/* status=303 " + elsewhere});
    const int visitsBefore = Received("GET", "/app/kelvapi/users/me");
    // The same code 303 is read differently by request: a team profile treats it as an unknown
    // code, while logout below has a status and an error text of its own for it.
    EXPECT_EQ(TeamStatus(app), CS::UnknownResponseCode);
    Reply<CP::LogoutResponse> logout;
    // Zero would mean that no request was made.
    ASSERT_NE(app.Comms().SendLogoutNotification(logout.Callback()), 0u);
    ASSERT_TRUE(RunUntil(app, [&] { return logout.mStatus.has_value(); }));
    EXPECT_EQ(logout.mStatus, CS::SeeOther);
    EXPECT_EQ(logout.mError, CC::SeeOtherError);
    EXPECT_FALSE(logout.mResponse.mSuccessful);
    EXPECT_EQ(Received("GET", "/app/kelvapi/users/me"), visitsBefore) << "the Location was never visited";
}

TEST_F(ServerIntegrationTest, AServerWhoseCertificateIsNotTrustedIsRefused) {
    CommsApp::Options options = AppOptions();
    // The server still presents its usual certificate, but the client now trusts only the other
    // one.
    options.mCaFile = sOtherCertificates + "/devserver.crt";
    CommsApp app(options);
    Reply<CP::AuthenticationResponse> login;
    // The request is accepted at first; the refusal shows up later, through the callback.
    ASSERT_TRUE(app.Comms().SendLoginRequest(kUser, kPassword, login.Callback()));
    ASSERT_TRUE(RunUntil(app, [&] { return login.mStatus.has_value(); }));
    EXPECT_EQ(login.mStatus, CS::UnknownError);
    EXPECT_EQ(login.mError, CC::ServerUnavailableError);
}

TEST_F(ServerIntegrationTest, BadRepliesGiveTheirStatuses) {
    CommsApp app(AppOptions());
    StorageManager::Instance();
    DownloadManager::Instance();
    // Done before any rule is set, and the rules below touch only team and file requests, so the
    // token stays good for every case.
    SignIn(app);
    struct Case {
        const char* mName;
        std::string mTeamRule;  // actions after "GET /app/kelvapi/teams/*"
        CS mStatus;
    };
    const std::vector<Case> cases = {
        {"not JSON", "status=200 " + Quoted("body=<html>maintenance</html>"),
         CS::UnableToProcessServerResponse},
        {"a JSON array", "status=200 " + Quoted("body=[{\"name\":\"x\"}]"),
         CS::UnableToProcessServerResponse},
        {"truncated JSON", "status=200 " + Quoted("body={\"name\":\"KEL"), CS::UnableToProcessServerResponse},
        {"numbers for texts", "status=200 " + Quoted("body={\"name\":3,\"announcement\":[1]}"), CS::Success},
        {"a huge body", "status=200 bytes=" + std::to_string((size_t(16) << 20) + 1000), CS::UnknownError},
        {"a dropped connection", "drop", CS::UnknownError},
        {"server error", "status=500", CS::UnableToProcessServerResponse},
        {"forbidden", "status=403", CS::Forbidden},
        {"bad request", "status=400", CS::BadRequest},
        {"teapot", "status=418", CS::UnknownResponseCode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        SetRules({"GET /app/kelvapi/teams/* " + c.mTeamRule});
        // A new record for each case, so that nothing from the one before can satisfy the checks.
        CP::TeamProfileResponse team;
        EXPECT_EQ(TeamStatus(app, &team), c.mStatus);
        // None of the bodies contains an identifier, so this one comes from the request: the
        // caller can tell which team a failed reply belongs to.
        EXPECT_EQ(team.mResponse.mTeamID, "2001");
        EXPECT_EQ(team.mResponse.mName, "");
    }

    // This replaces the last team rule. Only the file itself is affected, so the asset is still
    // located normally before the fetch brings back zero bytes.
    SetRules({"GET /files/* status=200 " + Quoted("body=")});
    EXPECT_EQ(Download(app, "3002"), DS::Failure) << "an empty file is no file";
    EXPECT_FALSE(std::filesystem::exists(app.DataPath() + "/3002.png"));
    SetRules({"GET /files/* status=404"});
    // The description of 3105 is still found; the 404 on its file is what gives this status, kept
    // apart from the general Failure above.
    EXPECT_EQ(Download(app, "3105"), DS::AssetNotFoundAtServer);
}

}  // namespace
}  // namespace kelv
