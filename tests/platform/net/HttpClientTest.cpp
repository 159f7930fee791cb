/*
 * Drives HttpClient over a fake transport, so results come when a test decides and no network is
 * involved. A test sends a request, answers it with Complete on its identifier or beforehand with
 * SetResponder, and then calls Pump, the one place where callbacks run. Recorder turns each
 * callback into a Delivery, and the tests compare that list before and after a pump to see when a
 * result came, in what order and in which state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/log/Log.h"
#include "platform/net/FakeHttpTransport.h"
#include "platform/net/HttpClient.h"

namespace kelv {
namespace {

// A copy of what a callback was given, because its arguments are references and the tests look at
// them only after Pump has returned.
struct Delivery {
    std::string mUrl;
    HttpRequestState mState = HttpRequestState::Pending;
    long mStatusCode = 0;
    std::string mBody;
    std::string mTag;
};

class HttpClientTest : public ::testing::Test {
protected:
    HttpClientTest() {
        auto transport = std::make_unique<FakeHttpTransport>();
        // Taken before the move, because the client owns the transport from then on. The pointer
        // is good only as long as mClient lives.
        mFake = transport.get();
        HttpClientOptions options;
        // Small limits that all differ, so a test can tell from the number alone which option
        // reached the transport.
        options.mMaxReplyBytes = 64;
        options.mMaxDownloadBytes = 1024;
        options.mConnectTimeout = std::chrono::milliseconds(1500);
        options.mResponseTimeout = std::chrono::milliseconds(2500);
        mClient = std::make_unique<HttpClient>(options, std::move(transport));
    }

    HttpRequestId Get(const std::string& url, std::string tag = {}) {
        HttpRequest request;
        request.mUrl = url;
        request.mTag = tag;
        return mClient->Send(std::move(request), Recorder());
    }

    HttpCallback Recorder() {
        return [this](const HttpRequest& request, const HttpResult& result) {
            // The pointer form of any_cast gives null instead of throwing when a request has no
            // tag. It needs the exact type, which is why Get stores a std::string.
            const auto* tag = std::any_cast<std::string>(&request.mTag);
            mDelivered.push_back(
                {request.mUrl, result.mState, result.mStatusCode, result.mBody, tag ? *tag : ""});
        };
    }

    FakeHttpTransport* mFake = nullptr;
    std::unique_ptr<HttpClient> mClient;
    std::vector<Delivery> mDelivered;
};

TEST_F(HttpClientTest, AReplyReachesItsCallbackOnlyFromPumpWithItsTag) {
    const HttpRequestId id = Get("https://127.0.0.1/a", "bookkeeping");
    EXPECT_NE(id, 0u);
    EXPECT_TRUE(mClient->IsInFlight(id));
    // The answer is now with the client's side but must wait; running the callback here would
    // break the rule that callbacks come only from Pump.
    ASSERT_TRUE(mFake->Complete(id, FakeHttpTransport::Reply(200, "{}")));
    EXPECT_TRUE(mDelivered.empty()) << "nothing may be delivered outside Pump";

    EXPECT_EQ(mClient->Pump(), 1u);
    ASSERT_EQ(mDelivered.size(), 1u);
    EXPECT_EQ(mDelivered[0].mState, HttpRequestState::Finished);
    EXPECT_EQ(mDelivered[0].mStatusCode, 200);
    EXPECT_EQ(mDelivered[0].mBody, "{}");
    EXPECT_EQ(mDelivered[0].mTag, "bookkeeping");
    EXPECT_FALSE(mClient->IsInFlight(id));
    EXPECT_EQ(mClient->Pump(), 0u) << "a result is delivered once";
}

TEST_F(HttpClientTest, ATransportAnsweringAtOnceStillDeliversFromTheNextPump) {
    // The responder answers as soon as the request is sent. A callback run at that point would
    // come before the caller even had the identifier from Send.
    mFake->SetResponder([](const FakeHttpTransport::Sent&) { return FakeHttpTransport::Reply(204, ""); });
    Get("https://127.0.0.1/a");
    EXPECT_TRUE(mDelivered.empty());
    mClient->Pump();
    ASSERT_EQ(mDelivered.size(), 1u);
    EXPECT_EQ(mDelivered[0].mStatusCode, 204);
}

TEST_F(HttpClientTest, TheTransportGetsTheRequestAndTheLimitsOfItsKind) {
    HttpRequest request;
    request.mMethod = HttpMethod::Get;
    request.mUrl = "https://127.0.0.1/assets/7";
    request.mHeaders = {{"Content-Type", "application/json"}, {"Authorization", "tok"}};
    request.mBody = R"({"ID":"7"})";
    // The callback may be null. The request is passed by copy, so the same object can be sent
    // again with only its kind changed.
    const HttpRequestId reply = mClient->Send(request, nullptr);
    request.mKind = HttpTransferKind::Download;
    const HttpRequestId download = mClient->Send(request, nullptr);

    const FakeHttpTransport::Sent* sent = mFake->Find(reply);
    ASSERT_NE(sent, nullptr);
    EXPECT_EQ(sent->mMethod, HttpMethod::Get);
    EXPECT_EQ(sent->mBody, R"({"ID":"7"})");
    // Header lookup ignores case: the request was given Authorization.
    ASSERT_NE(sent->FindHeader("authorization"), nullptr);
    EXPECT_EQ(sent->FindHeader("authorization")->mValue, "tok");
    EXPECT_EQ(sent->mLimits.mKind, HttpTransferKind::Reply);
    // The client fills in the limit by kind: 64 bytes for a reply and 1024 for a download.
    EXPECT_EQ(sent->mLimits.mMaxBodyBytes, 64u);
    EXPECT_EQ(sent->mLimits.mConnectTimeout.count(), 1500);
    EXPECT_EQ(sent->mLimits.mResponseTimeout.count(), 2500);
    EXPECT_EQ(mFake->Find(download)->mLimits.mKind, HttpTransferKind::Download);
    EXPECT_EQ(mFake->Find(download)->mLimits.mMaxBodyBytes, 1024u);
}

TEST_F(HttpClientTest, AnAbortIsDeliveredAsAbortedFromTheNextPumpEvenWhenTheReplyHadArrived) {
    const HttpRequestId waiting = Get("https://127.0.0.1/waiting");
    const HttpRequestId answered = Get("https://127.0.0.1/answered");
    // This reply has arrived but not been pumped, so the abort still wins: the callback sees
    // Aborted and never the 200.
    ASSERT_TRUE(mFake->Complete(answered, FakeHttpTransport::Reply(200, "late")));

    EXPECT_TRUE(mClient->Abort(waiting));
    EXPECT_TRUE(mClient->Abort(answered));
    EXPECT_FALSE(mClient->Abort(waiting)) << "a second abort of the same request";
    EXPECT_FALSE(mClient->IsInFlight(waiting));
    // The fake keeps a cancelled request in its list and marks it, so it can still be found.
    EXPECT_TRUE(mFake->Find(waiting)->mCancelled);
    EXPECT_TRUE(mDelivered.empty());

    EXPECT_EQ(mClient->Pump(), 2u);
    ASSERT_EQ(mDelivered.size(), 2u);
    for (const Delivery& d : mDelivered) EXPECT_EQ(d.mState, HttpRequestState::Aborted) << d.mUrl;
    EXPECT_EQ(mClient->InFlightCount(), 0u);
    EXPECT_FALSE(mClient->Abort(12345)) << "an unknown identifier";
}

TEST_F(HttpClientTest, RequestsThatCannotBeSentAreErrorsFromTheNextPumpAndNeverReachTheWire) {
    const std::vector<HttpRequest> refused = [] {
        // Two schemes other than http and https, a space in the address, a line break in a header
        // value, which would begin a second header on the wire, and a colon in a header name,
        // where it would end the name.
        std::vector<HttpRequest> list(5);
        list[0].mUrl = "ftp://127.0.0.1/file";
        list[1].mUrl = "file:///etc/passwd";
        list[2].mUrl = "https://127.0.0.1/a b";
        list[3].mUrl = "https://127.0.0.1/a";
        list[3].mHeaders = {{"X-Injected", "v\r\nAuthorization: stolen"}};
        list[4].mUrl = "https://127.0.0.1/a";
        list[4].mHeaders = {{"Bad:Name", "v"}};
        return list;
    }();
    // Send does not report the refusal itself; it comes through the callback like any other
    // failure, so callers have one path to handle.
    for (const HttpRequest& request : refused) mClient->Send(request, Recorder());
    EXPECT_TRUE(mFake->Requests().empty());
    EXPECT_TRUE(mDelivered.empty());
    mClient->Pump();
    ASSERT_EQ(mDelivered.size(), refused.size());
    for (const Delivery& d : mDelivered) EXPECT_EQ(d.mState, HttpRequestState::Error) << d.mUrl;
}

TEST_F(HttpClientTest, ARequestSentFromACallbackIsDeliveredByALaterPump) {
    mFake->SetResponder([](const FakeHttpTransport::Sent&) { return FakeHttpTransport::Reply(200, "x"); });
    HttpRequest first;
    first.mUrl = "https://127.0.0.1/first";
    mClient->Send(first, [this](const HttpRequest& request, const HttpResult& result) {
        Recorder()(request, result);
        HttpRequest second;
        second.mUrl = "https://127.0.0.1/second";
        mClient->Send(second, Recorder());
    });
    // The second request is answered while this Pump is still running, yet the count is 1: a pump
    // delivers only what was ready before its callbacks. Otherwise a callback that keeps sending
    // could hold the pump for good.
    EXPECT_EQ(mClient->Pump(), 1u);
    ASSERT_EQ(mDelivered.size(), 1u);
    EXPECT_EQ(mClient->Pump(), 1u);
    ASSERT_EQ(mDelivered.size(), 2u);
    EXPECT_EQ(mDelivered[1].mUrl, "https://127.0.0.1/second");
}

TEST_F(HttpClientTest, ACallbackThatThrowsIsLoggedAndTheRestOfTheBatchIsStillDelivered) {
    auto sink = std::make_shared<MemoryLogSink>();
    Log::AddSink(sink);
    mFake->SetResponder([](const FakeHttpTransport::Sent&) { return FakeHttpTransport::Reply(200, ""); });
    HttpRequest request;
    request.mUrl = "https://127.0.0.1/throws";
    // Sent first, so that the delivery after it proves the batch went on past the exception.
    mClient->Send(request, [](const HttpRequest&, const HttpResult&) { throw std::runtime_error("boom"); });
    Get("https://127.0.0.1/after");
    // The throwing callback counts as delivered, hence 2, but it records nothing, hence one entry
    // in mDelivered.
    EXPECT_EQ(mClient->Pump(), 2u);
    EXPECT_EQ(mDelivered.size(), 1u);
    EXPECT_TRUE(sink->Contains("HttpClient.Pump: Callback error [boom]"));
    // The sink list belongs to Log and not to this fixture, so the sink would otherwise go on
    // collecting in later tests.
    Log::RemoveSink(sink);
}

TEST_F(HttpClientTest, AReplyOverTheBodyLimitIsAnError) {
    const HttpRequestId small = Get("https://127.0.0.1/small");
    const HttpRequestId large = Get("https://127.0.0.1/large");
    // Exactly 64 bytes pass and 65 do not; the refused body is dropped rather than cut short.
    mFake->Complete(small, FakeHttpTransport::Reply(200, std::string(64, 'a')));
    mFake->Complete(large, FakeHttpTransport::Reply(200, std::string(65, 'a')));
    mClient->Pump();
    ASSERT_EQ(mDelivered.size(), 2u);
    EXPECT_EQ(mDelivered[0].mState, HttpRequestState::Finished);
    EXPECT_EQ(mDelivered[1].mState, HttpRequestState::Error);
    EXPECT_TRUE(mDelivered[1].mBody.empty());
}

TEST_F(HttpClientTest, FailuresOfTheTransportReachTheCallbackAsTheyCame) {
    const HttpRequestState states[] = {HttpRequestState::Error, HttpRequestState::ConnectionTimedOut,
                                       HttpRequestState::ResponseTimedOut};
    for (HttpRequestState state : states) {
        mFake->Complete(Get("https://127.0.0.1/x"), FakeHttpTransport::Failure(state, "why"));
    }
    mClient->Pump();
    ASSERT_EQ(mDelivered.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(mDelivered[i].mState, states[i]);
}

TEST_F(HttpClientTest, DestroyingTheClientDropsItsRequestsWithoutCallbacks) {
    Get("https://127.0.0.1/a");
    // The fake is destroyed along with the client, so the pointer is cleared first.
    mFake = nullptr;
    mClient.reset();
    EXPECT_TRUE(mDelivered.empty());
}

}  // namespace
}  // namespace kelv
