// The stand-in server as the app meets it: sign-in and tokens, every reply of the interface built from
// the demo fixtures, the asset files, access rights, the test controls, and a log without secrets.

#include <gtest/gtest.h>
#include <mpg123.h>
#include <stb/stb_image.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "platform/net/HttpClient.h"
#include "tools/devserver/DevServerLauncher.h"
#include "tools/devserver/MediaMaker.h"

namespace kelv {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The build has to define both macros as string literals. The tests write below the binary root
// and read the fixtures, the certificate script and the expected documents from the source root.
const std::string kBinary = KELV_BINARY_DIR;
const std::string kSource = KELV_SOURCE_DIR;
// These credentials have to match a user in the demo fixtures. A test with its own fixtures folder
// passes its own names to SignIn instead.
const std::string kUser = "coach@example.com";
const std::string kPassword = "kelv-demo-2024";

// Binary mode keeps the bytes as they are, so the result can be compared with a reply body byte
// for byte. A file that cannot be opened gives an empty string and no error, so callers also check
// that something was there.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Each test gets a fresh mServer and mClient, while the work folder and the certificate are shared
// by the suite. Start has to run before Send, Api, ApiJson or SignIn, because mClient is null
// until then.
class DevServerTest : public ::testing::Test {
protected:
    // Runs once, before the first test. The certificate is made even though most tests use plain
    // HTTP, because Options and Start name its files in both modes.
    static void SetUpTestSuite() {
        sWork = kBinary + "/tests/tools/devserver/work";
        std::filesystem::create_directories(sWork);
        sCert = kBinary + "/devcert";
        ASSERT_TRUE(DevServerLauncher::MakeCertificate(kSource + "/scripts/make-dev-cert", sCert));
    }

    // An empty fixtures argument selects the demo data. The result is a plain value, so a test can
    // still change it, for example by adding rules, before passing it to Start.
    DevServerLauncher::Options Options(bool https = false, const std::string& fixtures = {}) const {
        DevServerLauncher::Options options;
        options.mExecutable = kBinary + "/tools/devserver/devserver";
        options.mFixtures = fixtures.empty() ? kSource + "/tools/devserver/fixtures" : fixtures;
        options.mHttps = https;
        options.mCertFile = sCert + "/devserver.crt";
        options.mKeyFile = sCert + "/devserver.key";
        // The log, journal and control file carry the name of the running test, so tests do not
        // read or overwrite each other's files in the shared work folder.
        options.mLogFile = sWork + "/" + Name() + ".log";
        options.mJournalFile = sWork + "/" + Name() + ".journal";
        options.mControlFile = sWork + "/" + Name() + ".rules";
        return options;
    }

    // GoogleTest has a current test only while one is running and returns null otherwise, so
    // neither this nor Options can be called from SetUpTestSuite.
    static std::string Name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

    // Returns void because ASSERT_TRUE needs that. The options come by value, so a test that later
    // rewrites the control file keeps its own copy to take the path from.
    void Start(DevServerLauncher::Options options) {
        // A rules file left by an earlier run of the same test would change this run's replies, so
        // it goes before the server starts. Removing a file that does not exist is no error.
        std::filesystem::remove(options.mControlFile);
        std::string error;
        ASSERT_TRUE(mServer.Start(options, error)) << error;
        HttpClientOptions clientOptions;
        // The server's own certificate doubles as the client's CA file, which is what the HTTPS
        // test connects with.
        clientOptions.mCaFile = sCert + "/devserver.crt";
        clientOptions.mResponseTimeout = 10s;
        mClient = std::make_unique<HttpClient>(clientOptions);
    }

    // Turns the callback client into a blocking call, so a test can read as a list of requests and
    // replies. The URL is absolute; the token goes into the Authorization header unchanged,
    // without a scheme word.
    HttpResult Send(HttpMethod method, const std::string& url, const std::string& token = {},
                    std::string body = {}) {
        HttpRequest request;
        request.mMethod = method;
        request.mUrl = url;
        request.mBody = std::move(body);
        request.mHeaders.push_back({"Content-Type", "application/json"});
        // An empty token leaves the header out entirely, which is how the tests ask for the
        // missing-token case.
        if (!token.empty()) request.mHeaders.push_back({"Authorization", token});
        std::optional<HttpResult> outcome;
        // The callback writes into a local of this function by reference, and the loop below waits
        // for that local to be filled.
        mClient->Send(std::move(request),
                      [&](const HttpRequest&, const HttpResult& result) { outcome = result; });
        // The limit is twice the client's 10 s response timeout, so a silent server is normally
        // reported by the client itself and this deadline only keeps a test from hanging.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!outcome && std::chrono::steady_clock::now() < deadline) {
            mClient->Pump();
            std::this_thread::sleep_for(1ms);
        }
        // Without an outcome the caller gets a default HttpResult, so its own expectations on
        // status or state decide the test.
        return outcome.value_or(HttpResult{});
    }

    // The path starts with a slash and is joined to the API root. The asset files and /echo lie
    // outside that root, so tests reach them through Send and BaseUrl.
    HttpResult Api(HttpMethod method, const std::string& path, const std::string& token = {},
                   std::string body = {}) {
        return Send(method, mServer.ApiUrl() + path, token, std::move(body));
    }

    // A GET may carry a body here because the asset location route wants one. The status is
    // checked with EXPECT since a function that returns a value cannot use ASSERT, and the parser
    // is told not to throw, so text that is not JSON gives a discarded value.
    json ApiJson(const std::string& path, const std::string& token, std::string body = {}) {
        HttpResult result = Api(HttpMethod::Get, path, token, std::move(body));
        EXPECT_EQ(result.mStatusCode, 200) << path << " " << result.mBody;
        return json::parse(result.mBody, nullptr, false);
    }

    // A refusal gives an empty string, which callers can assert on. Every successful call opens
    // another session with its own token, so a test that needs one session keeps the first result.
    std::string SignIn(const std::string& user = kUser, const std::string& password = kPassword) {
        HttpResult result = Api(HttpMethod::Post, "/authenticate", {},
                                json{{"username", user}, {"password", password}}.dump());
        if (result.mStatusCode != 200) return {};
        return json::parse(result.mBody)["token"].get<std::string>();
    }

    // Replaces the rules of a running server. The text goes to a second file that is then renamed
    // over the control file, so the server reads either the old rules or the complete new ones. An
    // empty list writes an empty file and so lifts the rules.
    void SetRules(const std::string& controlFile, const std::vector<std::string>& rules) {
        {
            // The inner block closes the stream, and so flushes it, before the rename below.
            std::ofstream out(controlFile + ".new", std::ios::trunc);
            for (const std::string& rule : rules) out << rule << '\n';
        }
        std::filesystem::rename(controlFile + ".new", controlFile);
    }

    static inline std::string sWork;
    static inline std::string sCert;
    // Members are destroyed in reverse order, so the client goes before the server it talks to.
    DevServerLauncher mServer;
    std::unique_ptr<HttpClient> mClient;
};

TEST_F(DevServerTest, SignInIssuesATokenAndRefusesBadCredentials) {
    Start(Options());
    HttpResult good = Api(HttpMethod::Post, "/authenticate", {},
                          R"({"username":"coach@example.com","password":"kelv-demo-2024"})");
    ASSERT_EQ(good.mStatusCode, 200) << good.mBody;
    const json reply = json::parse(good.mBody);
    // The identifiers are strings too: the user is "1001", not the number 1001.
    for (const char* key : {"token", "configurationID", "languageCode", "userID"}) {
        ASSERT_TRUE(reply[key].is_string()) << key;
    }
    EXPECT_GE(reply["token"].get<std::string>().size(), 32u);
    EXPECT_EQ(reply["userID"], "1001");
    EXPECT_NE(SignIn(), reply["token"]) << "every sign-in gets its own token";

    // A wrong password, an unknown user and an empty password get the same status, so the status
    // does not tell which accounts exist.
    EXPECT_EQ(
        Api(HttpMethod::Post, "/authenticate", {}, R"({"username":"coach@example.com","password":"wrong"})")
            .mStatusCode,
        401);
    EXPECT_EQ(Api(HttpMethod::Post, "/authenticate", {},
                  R"({"username":"nobody@example.com","password":"kelv-demo-2024"})")
                  .mStatusCode,
              401);
    EXPECT_EQ(Api(HttpMethod::Post, "/authenticate", {}, R"({"username":"coach@example.com","password":""})")
                  .mStatusCode,
              401);
    // A body that cannot be parsed is a bad request (400), kept apart from refused credentials
    // (401). A known path with the wrong method is 405, not 404.
    EXPECT_EQ(Api(HttpMethod::Post, "/authenticate", {}, "not json").mStatusCode, 400);
    EXPECT_EQ(Api(HttpMethod::Get, "/authenticate").mStatusCode, 405);
}

TEST_F(DevServerTest, EveryRouteButSignInRefusesAMissingOrUnknownTokenWith401) {
    Start(Options());
    const std::string token = SignIn();
    ASSERT_FALSE(token.empty());
    struct Route {
        HttpMethod mMethod;
        std::string mPath;
        std::string mBody;
    };
    // The bodies are well formed where a route wants one, so a 401 below can come only from the
    // token and not from a 400 check on the content.
    const Route routes[] = {
        {HttpMethod::Post, "/logout", ""},
        {HttpMethod::Post, "/actions",
         R"({"actionCode":"OpenedFile","actionTarget":"3101","actionDateTime":"20240312T173000Z"})"},
        {HttpMethod::Get, "/users/me", ""},
        {HttpMethod::Get, "/users/1001", ""},
        {HttpMethod::Get, "/teams/2001", ""},
        {HttpMethod::Get, "/practiceplans/4001", ""},
        {HttpMethod::Get, "/configurations/501", ""},
        {HttpMethod::Get, "/assets/3105", R"({"ID":"3105"})"},
        {HttpMethod::Get, "/assets/3105/info", ""},
        {HttpMethod::Get, "/assets?name=ball", ""},
    };
    for (const Route& route : routes) {
        // Three bad forms per route: no header, the real token with one character too many, and
        // the real token behind a scheme word.
        EXPECT_EQ(Api(route.mMethod, route.mPath, {}, route.mBody).mStatusCode, 401) << route.mPath;
        EXPECT_EQ(Api(route.mMethod, route.mPath, token + "x", route.mBody).mStatusCode, 401) << route.mPath;
        EXPECT_EQ(Api(route.mMethod, route.mPath, "Bearer " + token, route.mBody).mStatusCode, 401)
            << route.mPath << ": the token is the header's whole value";
    }
    // The untouched token still works, so the refusals above were due to the altered values, and
    // the refused logout calls did not end the session.
    EXPECT_EQ(Api(HttpMethod::Get, "/users/me", token).mStatusCode, 200);
    EXPECT_EQ(Api(HttpMethod::Post, "/logout", token).mStatusCode, 200);
    EXPECT_EQ(Api(HttpMethod::Get, "/users/me", token).mStatusCode, 401) << "signed out";
}

// Follows the identifiers from reply to reply: the user 1001 names team 2001, the team names plan
// 4001, and the plan lists the assets. A change to the demo fixtures has to keep this chain.
TEST_F(DevServerTest, TheDemoDataWalksFromTheUserToEveryKindOfMediaOverHttps) {
    Start(Options(true));
    const std::string token = SignIn();
    ASSERT_FALSE(token.empty());

    const json me = ApiJson("/users/me", token);
    EXPECT_EQ(me["userID"], "1001");
    EXPECT_EQ(me["configurationID"], "501");

    const json profile = ApiJson("/users/1001", token);
    EXPECT_EQ(profile["username"], kUser);
    ASSERT_EQ(profile["teams"].size(), 1u);
    EXPECT_EQ(profile["teams"][0]["teamID"], "2001");

    const json team = ApiJson("/teams/2001", token);
    // The two loops build 3 x 6 = 18 field names, such as "logoImageAssetID" and
    // "sportAssetFileName".
    for (const char* prefix : {"logoImageAsset", "sportAsset", "sportConfigurationAsset"}) {
        for (const char* suffix : {"ID", "FileName", "Type", "Name", "Location", "Version"}) {
            EXPECT_TRUE(team[std::string(prefix) + suffix].is_string()) << prefix << suffix;
        }
    }
    EXPECT_TRUE(team["name"].is_string());
    EXPECT_TRUE(team["announcement"].is_string());
    ASSERT_EQ(team["practicePlans"].size(), 1u);
    EXPECT_EQ(team["practicePlans"][0]["practicePlanID"], "4001");
    EXPECT_EQ(team["practicePlans"][0]["practicePlanVersion"], "20240310120000");

    const json configuration = ApiJson("/configurations/501", token);
    for (const char* key :
         {"name", "version", "clubName", "clubImageAssetID", "clubImageAssetFileName", "clubImageAssetType",
          "clubImageAssetName", "clubImageAssetLocation", "clubImageAssetVersion", "currentVersionMajor",
          "currentVersionMinor", "currentVersionMessage", "forceUpgradeVersionMajor",
          "forceUpgradeVersionMinor", "forceUpgradeMessage"}) {
        EXPECT_TRUE(configuration[key].is_string()) << key;
    }

    const json plan = ApiJson("/practiceplans/4001", token);
    for (const char* key : {"description", "practiceDate", "practiceLocation", "title", "version"}) {
        EXPECT_TRUE(plan[key].is_string()) << key;
    }
    // The set folds repeated types, so the plan may hold several assets of one type, but it has to
    // cover exactly these eleven and no other.
    std::set<std::string> types;
    for (const json& entry : plan["practicePlanAssets"]) {
        types.insert(entry["assetType"].get<std::string>());
        for (const char* key : {"assetDescription", "assetID", "assetType", "assetFileName", "assetName",
                                "assetLocation", "assetVersion"}) {
            EXPECT_TRUE(entry[key].is_string()) << key;
        }
    }
    EXPECT_EQ(types, (std::set<std::string>{"audio", "coachbreak", "comment", "document", "image", "link",
                                            "other", "playbook", "technique", "video", "waterbreak"}));
    // The order of the plan's assets matters here: the playbook comes first and brings its
    // narration as a supporting asset.
    const json& playbook = plan["practicePlanAssets"][0];
    EXPECT_EQ(playbook["assetType"], "playbook");
    ASSERT_EQ(playbook["supportingAssets"].size(), 1u);
    EXPECT_EQ(playbook["supportingAssets"][0]["assetType"], "audio");

    // The location request carries its identifier in a GET body.
    EXPECT_EQ(Api(HttpMethod::Get, "/assets/3105", token).mStatusCode, 400);
    // The identifier in the body has to equal the one in the path: 3105 with 3106 is a bad
    // request, just like no body at all. A matching pair for an asset that does not exist gets
    // past that check and ends in 404.
    EXPECT_EQ(Api(HttpMethod::Get, "/assets/3105", token, R"({"ID":"3106"})").mStatusCode, 400);
    EXPECT_EQ(Api(HttpMethod::Get, "/assets/9999", token, R"({"ID":"9999"})").mStatusCode, 404);
    const json located = ApiJson("/assets/3105", token, R"({"ID":"3105"})");
    const json info = ApiJson("/assets/3105/info", token);
    // The location route and the info route give the same object, which lets the later tests use
    // the simpler info route without a body.
    EXPECT_EQ(located, info);
    for (const char* key : {"ID", "location", "fileName", "name", "type", "version"}) {
        EXPECT_TRUE(located[key].is_string()) << key;
    }
    const std::string location = located["location"];
    // The address is built on the running server's own base URL, so it follows the scheme and port
    // of this start.
    EXPECT_TRUE(location.starts_with(mServer.BaseUrl() + "/files/"));
    EXPECT_NE(location.find('?'), std::string::npos) << "the app appends &token=";

    // The search word is only a part of the name SoccerBall and differs in case. Other hits are
    // allowed, so the loop looks for this one among them.
    const json found = ApiJson("/assets?name=ball", token);
    bool sawModel = false;
    for (const json& result : found["searchResults"]) sawModel |= result["name"] == "SoccerBall";
    EXPECT_TRUE(sawModel);
}

TEST_F(DevServerTest, AssetFilesNeedATokenAndArePicturesAndSoundThatDecode) {
    Start(Options());
    const std::string token = SignIn();
    const std::string picture = ApiJson("/assets/3105/info", token)["location"];
    const std::string narration = ApiJson("/assets/3102/info", token)["location"];

    // A file address takes the token in the query and checks the header as well: no token, a wrong
    // one in the query, and a right one in the query with a wrong header are each refused.
    EXPECT_EQ(Send(HttpMethod::Get, picture).mStatusCode, 401);
    EXPECT_EQ(Send(HttpMethod::Get, picture + "&token=wrong").mStatusCode, 401);
    EXPECT_EQ(Send(HttpMethod::Get, picture + "&token=" + token, "wrong").mStatusCode, 401);
    // The file name is part of the address, so the right asset number with another name is not
    // found even with a valid token.
    EXPECT_EQ(Send(HttpMethod::Get, mServer.BaseUrl() + "/files/3105/other.png?token=" + token).mStatusCode,
              404);

    HttpResult png = Send(HttpMethod::Get, picture + "&token=" + token, token);
    ASSERT_EQ(png.mStatusCode, 200);
    EXPECT_EQ(png.FindHeader("Content-Type")->mValue, "image/png");
    int width = 0;
    int height = 0;
    int channels = 0;
    // The last argument, 0, keeps the picture's own channel count. stb allocates the pixels, so
    // they are freed with stbi_image_free; the size stays in the locals.
    unsigned char* pixels = stbi_load_from_memory(png.Bytes().data(), static_cast<int>(png.mBody.size()),
                                                  &width, &height, &channels, 0);
    ASSERT_NE(pixels, nullptr);
    stbi_image_free(pixels);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 160);

    HttpResult mp3 = Send(HttpMethod::Get, narration + "&token=" + token, token);
    ASSERT_EQ(mp3.mStatusCode, 200);
    const std::string path = sWork + "/narration.mp3";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // mpg123 opens it by path.
    std::ofstream(path, std::ios::binary) << mp3.mBody;
    ASSERT_EQ(mpg123_init(), MPG123_OK);
    mpg123_handle* decoder = mpg123_new(nullptr, nullptr);
    ASSERT_NE(decoder, nullptr);
    ASSERT_EQ(mpg123_open(decoder, path.c_str()), MPG123_OK);
    long rate = 0;
    int channelCount = 0;
    int encoding = 0;
    // This has the decoder find the first frame and report its format, before the loop below
    // counts any output.
    ASSERT_EQ(mpg123_getformat(decoder, &rate, &channelCount, &encoding), MPG123_OK);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channelCount, 1);
    size_t decodedBytes = 0;
    std::vector<unsigned char> buffer(16384);
    size_t got = 0;
    int status = MPG123_OK;
    bool loud = false;
    // mpg123 can hand over the last bytes together with a status other than OK, so the loop is
    // also entered when got is not zero. Those bytes are counted and then the break ends it.
    while ((status = mpg123_read(decoder, buffer.data(), buffer.size(), &got)) == MPG123_OK || got > 0) {
        // Silence in signed 16-bit samples is zero in every byte, so a single other byte means
        // sound.
        for (size_t i = 0; i < got; ++i) loud |= buffer[i] != 0;
        decodedBytes += got;
        if (status != MPG123_OK) break;
    }
    mpg123_close(decoder);
    mpg123_delete(decoder);
    // The narration is a row of frames of equal size, so its length divided by the frame size is
    // the frame count, and the remainder has to be 0.
    const size_t frames = mp3.mBody.size() / devserver::kSilentMp3FrameBytes;
    const size_t samples = decodedBytes / 2;  // 16-bit mono
    EXPECT_EQ(mp3.mBody.size() % devserver::kSilentMp3FrameBytes, 0u);
    // The decoder may give up to one frame less than the file holds: with 10 frames, anything from
    // 9 to 10 frames' worth of samples passes.
    EXPECT_GE(samples, (frames - 1) * devserver::kSilentMp3FrameSamples);
    EXPECT_LE(samples, frames * devserver::kSilentMp3FrameSamples);
    EXPECT_FALSE(loud) << "the narration is silence";

    // The documents are the play model's test documents, served as they are.
    for (const auto& [id, file] :
         {std::pair{"3101", "playbook-basic.3px"}, std::pair{"3010", "sport-soccer.3pg"},
          std::pair{"3011", "configuration-soccer.3pc"}}) {
        const std::string location = ApiJson(std::string("/assets/") + id + "/info", token)["location"];
        HttpResult document = Send(HttpMethod::Get, location + "&token=" + token, token);
        EXPECT_EQ(document.mStatusCode, 200) << file;
        EXPECT_EQ(document.mBody, ReadText(kSource + "/tests/fixtures/content/" + file)) << file;
        // ReadText gives an empty string for a missing file, so an empty reply would match it;
        // this check rules that out.
        EXPECT_FALSE(document.mBody.empty()) << file;
    }
}

TEST_F(DevServerTest, UsageActionsMustBeWellFormed) {
    Start(Options());
    const std::string token = SignIn();
    EXPECT_EQ(Api(HttpMethod::Post, "/actions", token,
                  R"({"actionCode":"OpenedFile","actionTarget":"3101","actionDateTime":"20240312T173000Z"})")
                  .mStatusCode,
              200);
    // The first four bodies each break the accepted one in a single way: an unknown code, a number
    // as the code, another date form, and no target. The last two are no object at all: an array
    // and an empty body.
    for (const char* bad :
         {R"({"actionCode":"Opened","actionTarget":"3101","actionDateTime":"20240312T173000Z"})",
          R"({"actionCode":200,"actionTarget":"3101","actionDateTime":"20240312T173000Z"})",
          R"({"actionCode":"OpenedFile","actionTarget":"3101","actionDateTime":"2024-03-12"})",
          R"({"actionCode":"OpenedFile","actionDateTime":"20240312T173000Z"})", "[]", ""}) {
        EXPECT_EQ(Api(HttpMethod::Post, "/actions", token, bad).mStatusCode, 400) << bad;
    }
}

TEST_F(DevServerTest, AUserSeesOnlyTheirOwnProfileTeamsPlansAndConfiguration) {
    const std::string folder = sWork + "/two-clubs";
    std::filesystem::create_directories(folder);
    // Two users with separate chains: user 1 reaches t1, p1 and c1, user 2 reaches t2, p2 and c2.
    // The plan is tied to its user only through the team, so access to p1 has to be worked out by
    // way of t1.
    std::ofstream(folder + "/fixtures.json") << R"({
      "users": [
        {"userID": "1", "username": "a@example.com", "password": "alpha-pass", "configurationID": "c1", "teams": ["t1"]},
        {"userID": "2", "username": "b@example.com", "password": "bravo-pass", "configurationID": "c2", "teams": ["t2"]}
      ],
      "configurations": [{"configurationID": "c1"}, {"configurationID": "c2"}],
      "teams": [{"teamID": "t1", "practicePlans": ["p1"]}, {"teamID": "t2", "practicePlans": ["p2"]}],
      "practicePlans": [{"practicePlanID": "p1"}, {"practicePlanID": "p2"}],
      "assets": []
    })";
    Start(Options(false, folder));
    const std::string alpha = SignIn("a@example.com", "alpha-pass");
    ASSERT_FALSE(alpha.empty());
    for (const char* own : {"/users/1", "/teams/t1", "/practiceplans/p1", "/configurations/c1"}) {
        EXPECT_EQ(Api(HttpMethod::Get, own, alpha).mStatusCode, 200) << own;
    }
    // Something that exists but belongs to the other user is 403, while the identifiers below that
    // exist nowhere are 404.
    for (const char* other : {"/users/2", "/teams/t2", "/practiceplans/p2", "/configurations/c2"}) {
        EXPECT_EQ(Api(HttpMethod::Get, other, alpha).mStatusCode, 403) << other;
    }
    for (const char* missing :
         {"/users/3", "/teams/t3", "/practiceplans/p3", "/configurations/c3", "/nothing"}) {
        EXPECT_EQ(Api(HttpMethod::Get, missing, alpha).mStatusCode, 404) << missing;
    }
    // An encoded "/" stays inside its segment, and dot segments are refused.
    EXPECT_EQ(Api(HttpMethod::Get, "/teams/t1%2F..", alpha).mStatusCode, 404);
    // Dots count as dots even when encoded: %2E%2E decodes to ".." and is refused as a bad
    // request. "t1%2F.." decodes to one segment that matches no team, so it is merely not found.
    EXPECT_EQ(Api(HttpMethod::Get, "/teams/%2E%2E", alpha).mStatusCode, 400);
}

TEST_F(DevServerTest, RulesChangeARouteAndWearOut) {
    DevServerLauncher::Options options = Options();
    // A rule is a method, a path pattern and then settings. The body is quoted because it holds a
    // space, so its inner quotes are escaped once for the rule and once more for C++. With times=1
    // it answers one request and the next gets the normal reply.
    options.mRules = {
        "GET /app/kelvapi/configurations/* status=500 body=\"{\\\"error\\\": \\\"down\\\"}\" times=1"};
    Start(options);
    const std::string token = SignIn();

    HttpResult failed = Api(HttpMethod::Get, "/configurations/501", token);
    EXPECT_EQ(failed.mStatusCode, 500);
    EXPECT_EQ(failed.mBody, R"({"error": "down"})");
    EXPECT_EQ(Api(HttpMethod::Get, "/configurations/501", token).mStatusCode, 200) << "times=1 wore out";

    // The server is already running, so these rules take effect only because it reads the file
    // again. The line with "#" is a comment, and "*" in place of the method covers them all.
    SetRules(options.mControlFile, {"# the control file is read again when it changes",
                                    "POST /app/kelvapi/logout status=303 header=Location:/app",
                                    "GET /app/kelvapi/users/me delay=300", "* /app/kelvapi/teams/* drop"});
    // The rule answers in place of the route, so the session is not ended, and the requests below
    // rely on the same token.
    HttpResult seeOther = Api(HttpMethod::Post, "/logout", token);
    EXPECT_EQ(seeOther.mStatusCode, 303);
    EXPECT_EQ(seeOther.FindHeader("Location")->mValue, "/app");
    // The clock starts right before the request, so the 300 ms are measured on this one reply. A
    // delay alone leaves the reply itself unchanged.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Api(HttpMethod::Get, "/users/me", token).mStatusCode, 200) << "the token is still valid";
    EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
    // A dropped connection brings no status at all, so the client's state is checked instead.
    EXPECT_EQ(Api(HttpMethod::Get, "/teams/2001", token).mState, HttpRequestState::Error);

    SetRules(options.mControlFile, {});
    EXPECT_EQ(Api(HttpMethod::Get, "/teams/2001", token).mStatusCode, 200);
}

TEST_F(DevServerTest, TheLogAndTheJournalNeverHoldAPasswordOrAToken) {
    DevServerLauncher::Options options = Options();
    Start(options);
    const std::string token = SignIn();
    ASSERT_FALSE(token.empty());
    // A refused password must stay out of the files as well, so one failed sign-in is part of the
    // traffic.
    SignIn(kUser, "wrong-password-123");
    Api(HttpMethod::Get, "/users/me", token);
    // Here the token travels in the address and in the header at once; the next request puts
    // secrets into a JSON body.
    Send(HttpMethod::Get, mServer.BaseUrl() + "/files/3105/passing-grid.png?v=1&token=" + token, token);
    Send(HttpMethod::Post, mServer.BaseUrl() + "/echo", token,
         R"({"password": "kelv-demo-2024", "token": "x"})");
    // The server is stopped before its files are read, so that it is no longer writing to them.
    mServer.Stop();

    const std::string log = ReadText(options.mLogFile);
    const std::string journal = ReadText(options.mJournalFile);
    // An empty log would pass the search for secrets, so first a known request has to be found in
    // it.
    ASSERT_NE(log.find("GET /app/kelvapi/users/me"), std::string::npos) << log;
    for (const std::string& secret : {token, kPassword, std::string("wrong-password-123")}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
        EXPECT_EQ(journal.find(secret), std::string::npos) << secret;
    }
    // The journal still says what came: one JSON line per request, secrets as "***".
    std::istringstream lines(journal);
    std::string line;
    int files = 0;
    while (std::getline(lines, line)) {
        // A line that is not JSON throws here and fails the test. The path is stored without the
        // query, whose values stand in an object of their own.
        const json entry = json::parse(line);
        if (entry["path"] == "/files/3105/passing-grid.png") {
            ++files;
            EXPECT_EQ(entry["query"]["token"], "***");
            EXPECT_EQ(entry["headers"]["authorization"], "***");
            EXPECT_EQ(entry["outcome"], "200");
        }
    }
    // Exactly one such request was sent; the count also shows that the checks in the loop really
    // ran.
    EXPECT_EQ(files, 1);
}

TEST_F(DevServerTest, ABrokenFixtureStopsTheServerWithAClearError) {
    const std::string folder = sWork + "/broken";
    std::filesystem::create_directories(folder);
    // The team points to an asset that this fixture does not define, so the server has to check
    // references when it loads the data, not when a request comes.
    std::ofstream(folder + "/fixtures.json")
        << R"({"teams": [{"teamID": "t1", "logoImageAssetID": "missing"}]})";
    DevServerLauncher::Options options = Options(false, folder);
    std::string error;
    // Calls the launcher directly, since the Start helper treats a failed start as a test failure.
    EXPECT_FALSE(mServer.Start(options, error));
    EXPECT_FALSE(mServer.IsRunning());
}

}  // namespace
}  // namespace kelv
