#pragma once
// An in-process transport for unit tests: it records every request it is given and answers only when
// told to, through Complete() or a responder. Its answers still reach callers only through the
// client's Pump(), exactly as the real transport's do, so frame-by-frame tests see the real timing.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/HttpTransport.h"

namespace kelv {

class FakeHttpTransport : public HttpTransport {
public:
    struct Sent {
        HttpRequestId mId = 0;
        HttpMethod mMethod = HttpMethod::Get;
        std::string mUrl;
        std::vector<HttpHeader> mHeaders;
        std::string mBody;
        HttpTransferLimits mLimits;
        bool mCancelled = false;
        bool mCompleted = false;

        // The first header of that name (case ignored), or nullptr.
        const HttpHeader* FindHeader(std::string_view name) const;
    };

    // Answers a request as soon as it starts (the result waits for the next Pump); nothing leaves it
    // waiting for Complete().
    using Responder = std::function<std::optional<HttpResult>(const Sent& sent)>;

    void SetResponder(Responder responder) { mResponder = std::move(responder); }

    // Every request started so far, in order; the records stay valid until the next Start.
    const std::vector<Sent>& Requests() const { return mSent; }
    const Sent* Find(HttpRequestId id) const;
    // Requests neither answered nor cancelled.
    size_t WaitingCount() const;

    // Queues the result for a request that waits; false when it is unknown, cancelled or answered.
    bool Complete(HttpRequestId id, HttpResult result);

    // Results to hand to Complete or a responder.
    static HttpResult Reply(long statusCode, std::string body, std::vector<HttpHeader> headers = {});
    static HttpResult Failure(HttpRequestState state, std::string errorText = {});

    void Start(HttpRequestId id, const HttpRequest& request, const HttpTransferLimits& limits) override;
    void Cancel(HttpRequestId id) override;
    void TakeCompleted(std::vector<HttpCompletion>& out) override;

private:
    Sent* FindMutable(HttpRequestId id);

    std::vector<Sent> mSent;
    std::vector<HttpCompletion> mCompleted;
    Responder mResponder;
};

}  // namespace kelv
