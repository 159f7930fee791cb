// The libcurl transport against the stand-in server on 127.0.0.1, over HTTPS and plain HTTP.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "platform/net/HttpClient.h"
#include "tools/devserver/DevServerLauncher.h"

namespace kelv {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Both paths come from macros that the build has to define as string literals.
const std::string kBinary = KELV_BINARY_DIR;
const std::string kSource = KELV_SOURCE_DIR;

// The suite starts one HTTPS and one plain HTTP server and keeps them for all its tests. Both read
// the same control file: a test writes its rules there, sends through a client of its own with
// Exchange, and TearDown empties the rules again.
class HttpClientLoopbackTest : public ::testing::Test {
protected:
    // The order matters: the folders must exist before certificates are written, and the
    // certificates and sControl must be set before ServerOptions hands their paths to a server. A
    // failed ASSERT returns at once and leaves the later steps undone.
    static void SetUpTestSuite() {
        sWork = kBinary + "/tests/platform/net/loopback";
        std::filesystem::create_directories(sWork);
        sTrusted = kBinary + "/devcert";
        sUntrusted = sWork + "/untrusted-cert";
        ASSERT_TRUE(DevServerLauncher::MakeCertificate(kSource + "/scripts/make-dev-cert", sTrusted));
        ASSERT_TRUE(DevServerLauncher::MakeCertificate(kSource + "/scripts/make-dev-cert", sUntrusted));
        sControl = sWork + "/rules.txt";
        // Rules left on disk by an earlier run would otherwise still be there when the servers
        // start.
        std::filesystem::remove(sControl);

        sHttps = new DevServerLauncher();
        sHttp = new DevServerLauncher();
        std::string error;
        ASSERT_TRUE(sHttps->Start(ServerOptions(true, sTrusted), error)) << error;
        ASSERT_TRUE(sHttp->Start(ServerOptions(false, sTrusted), error)) << error;
    }

    // Also runs after a set-up that failed half way; pointers not yet assigned are still null, and
    // deleting null does nothing.
    static void TearDownTestSuite() {
        delete sHttps;
        delete sHttp;
        sHttps = sHttp = nullptr;
    }

    // The servers outlive the test, so a rule left behind would also answer the requests of the
    // next one.
    void TearDown() override { SetRules({}); }

    static DevServerLauncher::Options ServerOptions(bool https, const std::string& certFolder) {
        DevServerLauncher::Options options;
        options.mExecutable = kBinary + "/tools/devserver/devserver";
        options.mFixtures = kSource + "/tools/devserver/fixtures";
        options.mHttps = https;
        options.mCertFile = certFolder + "/devserver.crt";
        options.mKeyFile = certFolder + "/devserver.key";
        options.mControlFile = sControl;
        options.mLogFile = sWork + (https ? "/https.log" : "/http.log");
        return options;
    }

    // Replaces the control file in one step, so the server never reads half of it.
    static void SetRules(const std::vector<std::string>& rules) {
        const std::string temporary = sControl + ".new";
        {
            // The inner block closes the stream, which flushes it, before the rename; otherwise
            // the file could be put in place with rules still in the buffer.
            std::ofstream out(temporary, std::ios::trunc);
            for (const std::string& rule : rules) out << rule << '\n';
        }
        // The temporary file lies beside the target, so the rename stays within one file system
        // and replaces the old file as a whole.
        std::filesystem::rename(temporary, sControl);
    }

    static HttpClientOptions Trusting(const std::string& caFile) {
        HttpClientOptions options;
        options.mCaFile = caFile;
        // Roomy limits, so that a slow machine does not fail the tests that are not about time;
        // the time-out tests shorten one of them.
        options.mConnectTimeout = 5s;
        options.mResponseTimeout = 10s;
        return options;
    }

    static HttpClientOptions TrustingDevCert() { return Trusting(sTrusted + "/devserver.crt"); }

    // Sends and pumps until the result comes, as the frame loop would.
    static HttpResult Exchange(HttpClient& client, HttpRequest request,
                               std::chrono::milliseconds limit = 15s) {
        std::optional<HttpResult> outcome;
        client.Send(std::move(request),
                    [&](const HttpRequest&, const HttpResult& result) { outcome = result; });
        // The default limit is longer than either time-out set by Trusting, so a client that gives
        // up by itself is normally seen doing so here. The deadline only keeps a lost result from
        // hanging the test.
        const auto deadline = Clock::now() + limit;
        while (!outcome && Clock::now() < deadline) {
            client.Pump();
            std::this_thread::sleep_for(1ms);
        }
        if (!outcome) {
            HttpResult none;
            // The text is what the caller's state assertion prints, which tells a missing result
            // from a failure that the client reported.
            none.mErrorText = "no result in time";
            return none;
        }
        return *outcome;
    }

    static HttpRequest Request(HttpMethod method, const std::string& url, std::string body = {},
                               std::vector<HttpHeader> headers = {}) {
        HttpRequest request;
        request.mMethod = method;
        request.mUrl = url;
        request.mBody = std::move(body);
        request.mHeaders = std::move(headers);
        return request;
    }

    static nlohmann::json Echoed(const HttpResult& result) {
        // The last argument turns exceptions off: a body that is not JSON comes back as a
        // discarded value instead of throwing here.
        return nlohmann::json::parse(result.mBody, nullptr, false);
    }

    // Static because googletest builds a new fixture object for each test, while the servers and
    // paths must last for the suite. The two raw pointers own their servers until
    // TearDownTestSuite.
    static inline std::string sWork, sTrusted, sUntrusted, sControl;
    static inline DevServerLauncher* sHttps = nullptr;
    static inline DevServerLauncher* sHttp = nullptr;
};

TEST_F(HttpClientLoopbackTest, GetPostAndGetWithABodyCarryTheirHeadersAndBodiesOverHttpsAndHttp) {
    // One client serves both rounds and all three kinds of request, so settings of an earlier
    // request that stuck to a later one would show up in the echo.
    HttpClient client(TrustingDevCert());
    for (DevServerLauncher* server : {sHttps, sHttp}) {
        SCOPED_TRACE(server->BaseUrl());
        const std::vector<HttpHeader> headers = {{"Content-Type", "application/json"},
                                                 {"X-Kelv-Test", "a b"}};

        HttpResult get =
            Exchange(client, Request(HttpMethod::Get, server->BaseUrl() + "/echo/get?x=1", {}, headers));
        ASSERT_EQ(get.mState, HttpRequestState::Finished) << get.mErrorText;
        EXPECT_EQ(get.mStatusCode, 200);
        nlohmann::json echo = Echoed(get);
        EXPECT_EQ(echo["method"], "GET");
        EXPECT_EQ(echo["query"]["x"], "1");
        // The echo lists header names in lower case, so X-Kelv-Test is looked up as x-kelv-test.
        EXPECT_EQ(echo["headers"]["x-kelv-test"], "a b");
        EXPECT_EQ(echo["body"], "");
        ASSERT_NE(get.FindHeader("content-type"), nullptr);

        const std::string json = R"({"actionCode":"OpenedFile","actionTarget":"3101"})";
        HttpResult post =
            Exchange(client, Request(HttpMethod::Post, server->BaseUrl() + "/echo/post", json, headers));
        ASSERT_EQ(post.mState, HttpRequestState::Finished) << post.mErrorText;
        echo = Echoed(post);
        EXPECT_EQ(echo["method"], "POST");
        EXPECT_EQ(echo["headers"]["content-type"], "application/json");
        // The echoed body is itself a string holding JSON. Comparing the parsed values leaves
        // spacing and key order out of it.
        EXPECT_EQ(nlohmann::json::parse(echo["body"].get<std::string>()), nlohmann::json::parse(json));

        const std::string large(5000, 'b');  // over 1 KiB: no 100-continue round trip is waited for
        HttpResult getWithBody =
            Exchange(client, Request(HttpMethod::Get, server->BaseUrl() + "/echo/asset", large, headers));
        ASSERT_EQ(getWithBody.mState, HttpRequestState::Finished) << getWithBody.mErrorText;
        echo = Echoed(getWithBody);
        // libcurl switches to POST when it is given post fields unless the method is set
        // explicitly, so the method is checked together with the body.
        EXPECT_EQ(echo["method"], "GET");
        // For a body this large the echo holds its size, not its text.
        EXPECT_EQ(echo["body"], "<5000 bytes>") << "the server read the GET's body";
    }
}

TEST_F(HttpClientLoopbackTest, ASeeOtherReplyIsHandedBackAndNotFollowed) {
    // A rule is a method and a path followed by settings. Had the client followed the redirect,
    // the status seen below would be that of /echo/target and not 303.
    SetRules({"GET /echo/moved status=303 header=Location:/echo/target"});
    HttpClient client(TrustingDevCert());
    HttpResult result = Exchange(client, Request(HttpMethod::Get, sHttps->BaseUrl() + "/echo/moved"));
    ASSERT_EQ(result.mState, HttpRequestState::Finished) << result.mErrorText;
    EXPECT_EQ(result.mStatusCode, 303);
    ASSERT_NE(result.FindHeader("Location"), nullptr);
    EXPECT_EQ(result.FindHeader("Location")->mValue, "/echo/target");
    EXPECT_TRUE(result.mBody.empty());
}

TEST_F(HttpClientLoopbackTest, NoCookieIsKeptBetweenRequests) {
    SetRules({"GET /echo/cookie header=Set-Cookie:session=abc123"});
    // Both requests must go through the same client: a cookie store, if there were one, would live
    // in it and send session=abc123 back with the second request.
    HttpClient client(TrustingDevCert());
    ASSERT_EQ(Exchange(client, Request(HttpMethod::Get, sHttps->BaseUrl() + "/echo/cookie")).mStatusCode,
              200);
    HttpResult next = Exchange(client, Request(HttpMethod::Get, sHttps->BaseUrl() + "/echo/after"));
    ASSERT_EQ(next.mState, HttpRequestState::Finished);
    EXPECT_FALSE(Echoed(next)["headers"].contains("cookie"));
}

TEST_F(HttpClientLoopbackTest, ASlowReplyEndsInAResponseTimeOut) {
    // The server waits 4000 ms and the client gives up after 400 ms. The 3000 ms bound below lies
    // between the two, so passing it shows that the client's limit ended the exchange and not the
    // reply.
    SetRules({"GET /echo/slow delay=4000"});
    HttpClientOptions options = TrustingDevCert();
    options.mResponseTimeout = 400ms;
    HttpClient client(options);
    for (DevServerLauncher* server : {sHttps, sHttp}) {
        const auto started = Clock::now();
        HttpResult result = Exchange(client, Request(HttpMethod::Get, server->BaseUrl() + "/echo/slow"));
        EXPECT_EQ(result.mState, HttpRequestState::ResponseTimedOut)
            << server->BaseUrl() << " " << result.mErrorText;
        EXPECT_LT(Clock::now() - started, 3000ms);
    }
}

TEST_F(HttpClientLoopbackTest, AServerThatNeverFinishesTheHandshakeEndsInAConnectTimeOut) {
    // A listening socket that nobody serves: TCP connects through the backlog, TLS never answers.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    socklen_t length = sizeof(address);
    // The port was left at zero for bind, so the kernel picked a free one; getsockname reads back
    // which.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const int port = ntohs(address.sin_port);

    HttpClientOptions options = TrustingDevCert();
    // The two limits lie far apart so that the outcome tells which one fired. The TLS handshake
    // counts as connecting: TCP is through at once, yet the 400 ms limit must end the wait, well
    // before the 10 s one.
    options.mConnectTimeout = 400ms;
    options.mResponseTimeout = 10s;
    HttpClient client(options);
    const auto started = Clock::now();
    HttpResult result =
        Exchange(client, Request(HttpMethod::Get, "https://127.0.0.1:" + std::to_string(port) + "/x"));
    EXPECT_EQ(result.mState, HttpRequestState::ConnectionTimedOut) << result.mErrorText;
    EXPECT_LT(Clock::now() - started, 5000ms);
    close(listener);
}

TEST_F(HttpClientLoopbackTest, ADownloadThatKeepsProgressingOutlivesTheResponseTimeOutAndAStalledOneDoesNot) {
    // The trickle sends 3000 bytes as six chunks with 250 ms between them. Each gap is below the
    // 700 ms limit but the five together, 1250 ms, are above it. The stall sends 1000 bytes and
    // then goes quiet.
    SetRules({"GET /echo/trickle status=200 bytes=3000 chunk=500 chunk-delay=250",
              "GET /echo/stall status=200 bytes=3000 chunk=500 stall-after=1000"});
    HttpClientOptions options = TrustingDevCert();
    options.mResponseTimeout = 700ms;  // the trickle takes about 1.25 s in all
    HttpClient client(options);

    HttpRequest reply = Request(HttpMethod::Get, sHttps->BaseUrl() + "/echo/trickle");
    EXPECT_EQ(Exchange(client, reply).mState, HttpRequestState::ResponseTimedOut)
        << "a reply is bounded as a whole";

    // A copy of the request that just timed out, with only the kind changed, so the different
    // outcome can only come from how the kind applies the limit: to the time without progress
    // instead of the whole transfer.
    HttpRequest download = reply;
    download.mKind = HttpTransferKind::Download;
    HttpResult trickled = Exchange(client, download);
    ASSERT_EQ(trickled.mState, HttpRequestState::Finished) << trickled.mErrorText;
    EXPECT_EQ(trickled.mBody.size(), 3000u);

    HttpRequest stalled = Request(HttpMethod::Get, sHttps->BaseUrl() + "/echo/stall");
    stalled.mKind = HttpTransferKind::Download;
    EXPECT_EQ(Exchange(client, stalled).mState, HttpRequestState::ResponseTimedOut);
}

TEST_F(HttpClientLoopbackTest, OnlyATrustedCertificateIsAccepted) {
    // A server of its own, since the shared ones present the other certificate.
    DevServerLauncher other;
    std::string error;
    ASSERT_TRUE(other.Start(ServerOptions(true, sUntrusted), error)) << error;
    const std::string url = other.BaseUrl() + "/echo";

    // Shows first that this server and its certificate work, so that the refusal below is down to
    // trust and not to a server that is out of order.
    HttpClient trustsOther(Trusting(sUntrusted + "/devserver.crt"));
    EXPECT_EQ(Exchange(trustsOther, Request(HttpMethod::Get, url)).mState, HttpRequestState::Finished);

    HttpClient trustsDevCert(TrustingDevCert());
    HttpResult refused = Exchange(trustsDevCert, Request(HttpMethod::Get, url));
    EXPECT_EQ(refused.mState, HttpRequestState::Error);
    EXPECT_FALSE(refused.mErrorText.empty());

    HttpClient systemStore(Trusting(""));
    EXPECT_EQ(Exchange(systemStore, Request(HttpMethod::Get, url)).mState, HttpRequestState::Error);
}

TEST_F(HttpClientLoopbackTest, ABodyOverTheLimitIsRefused) {
    // One body comes without chunk settings and one in pieces of 1000 bytes. With a limit of 4096
    // the second is still within it after four pieces, at 4000, and passes it with the fifth.
    SetRules(
        {"GET /echo/big status=200 bytes=5000", "GET /echo/big-trickle status=200 bytes=5000 chunk=1000"});
    HttpClientOptions options = TrustingDevCert();
    options.mMaxReplyBytes = 4096;
    HttpClient client(options);
    for (const char* path : {"/echo/big", "/echo/big-trickle"}) {
        HttpResult result = Exchange(client, Request(HttpMethod::Get, sHttps->BaseUrl() + path));
        EXPECT_EQ(result.mState, HttpRequestState::Error) << path;
        EXPECT_TRUE(result.mBody.empty());
    }
    HttpRequest allowed = Request(HttpMethod::Get, sHttps->BaseUrl() + "/echo/big");
    // A limit on the request takes the place of the client's 4096. The body is exactly 5000 bytes,
    // so reaching the limit is still allowed.
    allowed.mMaxBodyBytes = 5000;
    EXPECT_EQ(Exchange(client, allowed).mState, HttpRequestState::Finished);
}

TEST_F(HttpClientLoopbackTest, AnAbortedRequestIsDeliveredAsAbortedAndADroppedOneAsAnError) {
    SetRules({"GET /echo/hang hang", "GET /echo/drop drop"});
    HttpClient client(TrustingDevCert());
    std::optional<HttpResult> outcome;
    const HttpRequestId id =
        client.Send(Request(HttpMethod::Get, sHttps->BaseUrl() + "/echo/hang"),
                    [&](const HttpRequest&, const HttpResult& result) { outcome = result; });
    // Pumps for at least 100 ms so that the request has time to get under way, and shows that a
    // hanging server yields no result by itself.
    for (int i = 0; i < 50; ++i) {
        client.Pump();
        std::this_thread::sleep_for(2ms);
    }
    EXPECT_FALSE(outcome.has_value());
    EXPECT_TRUE(client.Abort(id));
    // Abort only ends the request; its callback still waits for the next Pump.
    client.Pump();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->mState, HttpRequestState::Aborted);
    EXPECT_EQ(client.InFlightCount(), 0u);

    // The same client is used again, so this also shows that an aborted transfer does not spoil
    // the ones after it.
    EXPECT_EQ(Exchange(client, Request(HttpMethod::Get, sHttps->BaseUrl() + "/echo/drop")).mState,
              HttpRequestState::Error);
}

TEST_F(HttpClientLoopbackTest, NobodyListeningIsAnErrorAndNotATimeOut) {
    // Binding to port zero and closing the socket again yields a port number that was free a
    // moment ago. A connection to it is refused at once, which has to be told apart from a wait
    // that ran out.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    close(probe);  // the port is free again and nobody listens on it
    HttpClient client(TrustingDevCert());
    HttpResult result = Exchange(
        client,
        Request(HttpMethod::Get, "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/"));
    EXPECT_EQ(result.mState, HttpRequestState::Error) << result.mErrorText;
}

TEST_F(HttpClientLoopbackTest, TheFrameIsNotStalledWhileHandshakesRun) {
    HttpClient client(TrustingDevCert());
    // A plain int is enough because the callbacks run inside Pump, on this thread.
    int delivered = 0;
    for (int i = 0; i < 12; ++i) {
        client.Send(Request(HttpMethod::Get, sHttps->BaseUrl() + "/echo/frame" + std::to_string(i)),
                    [&](const HttpRequest&, const HttpResult& result) {
                        EXPECT_EQ(result.mState, HttpRequestState::Finished) << result.mErrorText;
                        ++delivered;
                    });
    }
    // The longest single call of Pump, not the sum, since one long call is what a frame would
    // feel. The sleep is outside the measured stretch.
    Clock::duration longest{};
    const auto deadline = Clock::now() + 15s;
    // The deadline turns a lost reply into a failed count below instead of an endless loop.
    while (delivered < 12 && Clock::now() < deadline) {
        const auto started = Clock::now();
        client.Pump();
        longest = std::max(longest, Clock::now() - started);
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(delivered, 12);
    // A handshake done inside the pump would cost 30 ms or more each; the pump only hands results over.
    EXPECT_LT(longest, 25ms);
}

}  // namespace
}  // namespace kelv
