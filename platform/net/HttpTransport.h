#pragma once
// The seam between the HTTP client and the wire. HttpClient keeps the bookkeeping (identifiers, tags,
// callbacks, aborts) and delivers results from its pump; a transport only moves bytes. The real one
// is CurlHttpTransport; unit tests use FakeHttpTransport, which answers in process.

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/net/HttpRequest.h"

namespace kelv {

using HttpRequestId = uint64_t;  // 0 is never an identifier

// What the client hands the transport with each request: the limits that apply to it.
struct HttpTransferLimits {
    HttpTransferKind mKind = HttpTransferKind::Reply;
    std::chrono::milliseconds mConnectTimeout{20000};
    // For a reply: from the connection to the whole reply. For a download: the longest stretch
    // without a byte arriving.
    std::chrono::milliseconds mResponseTimeout{20000};
    size_t mMaxBodyBytes = 0;
};

struct HttpCompletion {
    HttpRequestId mId = 0;
    HttpResult mResult;
};

class HttpTransport {
public:
    virtual ~HttpTransport() = default;

    // Starts a transfer and returns at once; it never waits on the network. The transport copies
    // what it needs of the request (never its tag).
    virtual void Start(HttpRequestId id, const HttpRequest& request, const HttpTransferLimits& limits) = 0;
    // Stops a transfer; nothing is reported for it afterwards. Unknown identifiers are ignored.
    virtual void Cancel(HttpRequestId id) = 0;
    // Appends every transfer that ended since the last call, in the order they ended. Called on the
    // client's thread; never blocks on the network.
    virtual void TakeCompleted(std::vector<HttpCompletion>& out) = 0;
};

}  // namespace kelv
