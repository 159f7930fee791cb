#pragma once
// The records of one HTTP exchange: what the app asks for (HttpRequest) and how it ended
// (HttpResult). They are plain values; the client (HttpClient.h) moves them between the caller, the
// transport and the caller's callback.

#include <any>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelv {

enum class HttpMethod { Get = 0, Post = 1 };

// A reply is bounded by the response time-out as a whole; a download only by a no-progress limit of
// the same length, so a large file on a slow line is not cut off while bytes still arrive.
enum class HttpTransferKind { Reply = 0, Download = 1 };

// How an exchange ended. Finished means a complete HTTP reply arrived, whatever its status code;
// every other state means there is no reply.
enum class HttpRequestState {
    Pending = 0,             // still in flight (never handed to a callback)
    Finished = 1,            // a whole reply arrived: status code, headers and body are valid
    Error = 2,               // refused, unreachable, TLS refused, body over the limit, dropped connection
    Aborted = 3,             // HttpClient::Abort was called before the reply was delivered
    ConnectionTimedOut = 4,  // no connection (TCP and TLS handshakes) within the connect time-out
    ResponseTimedOut = 5,    // connected, but the reply (or, for a download, progress) did not come in time
};

const char* HttpRequestStateName(HttpRequestState state);

struct HttpHeader {
    std::string mName;
    std::string mValue;
};

struct HttpRequest {
    HttpMethod mMethod = HttpMethod::Get;
    std::string mUrl;  // absolute "http://" or "https://" address; other schemes are refused
    // Sent as given, in order. A name or value holding a line break is refused (no header injection).
    std::vector<HttpHeader> mHeaders;
    std::string mBody;  // sent as is when not empty, on a GET too
    HttpTransferKind mKind = HttpTransferKind::Reply;
    size_t mMaxBodyBytes = 0;  // 0: the client's limit for the kind
    // Opaque to the client: handed back unchanged with the result. It lives as long as the request.
    // (std::any holds copyable values; hold anything else through a shared_ptr.)
    std::any mTag;
};

struct HttpResult {
    HttpRequestState mState = HttpRequestState::Pending;
    // Why there is no reply. It never holds the request's address, which may carry a token.
    std::string mErrorText;
    // The reply, valid only when mState is Finished.
    long mStatusCode = 0;
    std::vector<HttpHeader> mHeaders;  // in the order received
    std::string mBody;                 // the body's bytes, whole

    bool HasReply() const { return mState == HttpRequestState::Finished; }
    std::string_view Text() const { return mBody; }
    std::span<const uint8_t> Bytes() const {
        return {reinterpret_cast<const uint8_t*>(mBody.data()), mBody.size()};
    }
    // The first header of that name, compared without regard to case; nullptr when absent.
    const HttpHeader* FindHeader(std::string_view name) const;
};

}  // namespace kelv
