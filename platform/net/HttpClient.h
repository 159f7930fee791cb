#pragma once
// The app's HTTP client. Requests are sent from the main thread and their results come back only
// from Pump(), called once per frame on that same thread, so every reply handler runs between two
// frames' updates and never concurrently with app code. The transfers themselves run on the
// transport's worker thread: a TLS handshake (30-50 ms of certificate checks) never stalls a frame.
//
// Every connection is new (no keep-alive), nothing is cached, no cookie is kept and no redirect is
// followed: a 3xx reply is handed to the caller as it came. TLS certificates are always verified.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpTransport.h"

namespace kelv {

// Called from Pump() with the request as it was sent (its tag included) and how it ended.
using HttpCallback = std::function<void(const HttpRequest& request, const HttpResult& result)>;

struct HttpClientOptions {
    std::chrono::milliseconds mConnectTimeout{20000};
    // Replies: from the connection to the whole reply. Downloads: the no-progress limit.
    std::chrono::milliseconds mResponseTimeout{20000};
    // A PEM file of trusted certificates (a test server's); empty: the system's trust store.
    std::string mCaFile;
    size_t mMaxReplyBytes = size_t(16) << 20;    // JSON replies
    size_t mMaxDownloadBytes = size_t(1) << 30;  // asset files
};

class HttpClient {
public:
    // The libcurl transport.
    explicit HttpClient(const HttpClientOptions& options = {});
    // Any transport; tests hand in a FakeHttpTransport and keep a pointer to it.
    HttpClient(const HttpClientOptions& options, std::unique_ptr<HttpTransport> transport);
    // Stops every transfer still in flight; their callbacks are not called. Never destroy the client
    // from inside one of its callbacks.
    ~HttpClient();

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts the request and returns its identifier (never 0). Its callback runs exactly once, from a
    // later Pump(), unless the client is destroyed first. A request the transport cannot send at all
    // (bad address, header with a line break) is delivered as Error, also from a later Pump().
    HttpRequestId Send(HttpRequest request, HttpCallback callback);

    // Stops a request in flight: its callback receives Aborted from the next Pump(), even when its
    // reply has already arrived and waits to be delivered. False when the identifier is not in flight
    // (unknown, already delivered, or already aborted).
    bool Abort(HttpRequestId id);

    // Delivers every result that has come in, in the order the transfers ended, each outside every
    // lock; a callback may send or abort requests (those are delivered by a later Pump). An exception
    // thrown by a callback is logged and the pump goes on. Returns how many callbacks were made.
    size_t Pump();

    bool IsInFlight(HttpRequestId id) const;
    size_t InFlightCount() const { return mInFlight.size(); }
    const HttpClientOptions& Options() const { return mOptions; }

private:
    struct Entry {
        HttpRequest mRequest;
        HttpCallback mCallback;
        bool mAborted = false;
    };

    HttpTransferLimits LimitsFor(const HttpRequest& request) const;

    HttpClientOptions mOptions;
    std::unique_ptr<HttpTransport> mTransport;
    std::unordered_map<HttpRequestId, Entry> mInFlight;
    std::vector<HttpCompletion> mLocal;  // aborts and refusals, delivered by the next Pump
    std::vector<HttpCompletion> mBatch;  // reused by Pump so a quiet frame allocates nothing
    HttpRequestId mNextId = 1;
    bool mPumping = false;
};

}  // namespace kelv
