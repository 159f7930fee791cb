/*
 * Gives each request an identifier, keeps it in mInFlight with its callback, and answers it from
 * Pump. Send checks the request and either starts it on the transport or queues a refusal in
 * mLocal; Abort queues its outcome there too. Pump takes mLocal first, then what the transport has
 * finished, and looks each completion up in mInFlight. Removing the entry at that point is what
 * drops a second completion for the same identifier. No lock guards these members, so all calls
 * belong on one thread.
 */
#include "platform/net/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "platform/log/Log.h"
#include "platform/net/CurlHttpTransport.h"

namespace kelv {

const char* HttpRequestStateName(HttpRequestState state) {
    switch (state) {
        case HttpRequestState::Pending:
            return "Pending";
        case HttpRequestState::Finished:
            return "Finished";
        case HttpRequestState::Error:
            return "Error";
        case HttpRequestState::Aborted:
            return "Aborted";
        case HttpRequestState::ConnectionTimedOut:
            return "ConnectionTimedOut";
        case HttpRequestState::ResponseTimedOut:
            return "ResponseTimedOut";
    }
    return "Unknown";
}

const HttpHeader* HttpResult::FindHeader(std::string_view name) const {
    for (const HttpHeader& header : mHeaders) {
        // The sizes are compared first because std::equal reads as many characters from the
        // header's name as name has. The casts matter too: std::tolower is undefined for negative
        // char values.
        if (header.mName.size() == name.size() &&
            std::equal(name.begin(), name.end(), header.mName.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            return &header;
        }
    }
    return nullptr;
}

namespace {

bool HasLineBreak(std::string_view text) {
    // The explicit length of 3 keeps the NUL in the set. Built from the bare literal, the view
    // would stop before it and text with an embedded NUL would pass.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool HasHttpScheme(std::string_view url) {
    auto startsWith = [&](std::string_view prefix) {
        // Strictly longer, so a bare scheme with nothing after it is refused. The prefixes are
        // lower case already, so lowering the address's characters is enough to ignore case.
        return url.size() > prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), url.begin(),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    return startsWith("http://") || startsWith("https://");
}

// Why the request cannot be sent at all, or empty.
std::string RefusalOf(const HttpRequest& request) {
    if (!HasHttpScheme(request.mUrl)) return "The address is not an http or https address.";
    if (request.mUrl.find_first_of(" \t\r\n") != std::string::npos) return "The address holds white space.";
    for (const HttpHeader& header : request.mHeaders) {
        if (header.mName.empty() || HasLineBreak(header.mName) || HasLineBreak(header.mValue) ||
            header.mName.find(':') != std::string::npos) {
            return "A request header is malformed.";
        }
    }
    return {};
}

HttpResult FailedResult(HttpRequestState state, std::string text) {
    HttpResult result;
    result.mState = state;
    result.mErrorText = std::move(text);
    return result;
}

}  // namespace

HttpClient::HttpClient(const HttpClientOptions& options)
    : HttpClient(options, std::make_unique<CurlHttpTransport>(options)) {}

HttpClient::HttpClient(const HttpClientOptions& options, std::unique_ptr<HttpTransport> transport)
    : mOptions(options), mTransport(std::move(transport)) {}

HttpClient::~HttpClient() {
    // Destroying the transport stops its worker and every transfer; nothing is delivered.
    mTransport.reset();
}

HttpTransferLimits HttpClient::LimitsFor(const HttpRequest& request) const {
    HttpTransferLimits limits;
    limits.mKind = request.mKind;
    limits.mConnectTimeout = mOptions.mConnectTimeout;
    limits.mResponseTimeout = mOptions.mResponseTimeout;
    // A request's own limit wins, even when larger than the client's. 0 falls back by kind: with
    // default options 16,777,216 bytes for a reply and 1,073,741,824 for a download.
    limits.mMaxBodyBytes = request.mMaxBodyBytes != 0                    ? request.mMaxBodyBytes
                           : request.mKind == HttpTransferKind::Download ? mOptions.mMaxDownloadBytes
                                                                         : mOptions.mMaxReplyBytes;
    return limits;
}

HttpRequestId HttpClient::Send(HttpRequest request, HttpCallback callback) {
    const HttpRequestId id = mNextId++;
    std::string refusal = RefusalOf(request);
    if (refusal.empty()) {
        // Start must come before the emplace below, which moves the request away. No answer is
        // missed in between, since results are picked up by Pump on this same thread.
        mTransport->Start(id, request, LimitsFor(request));
    } else {
        mLocal.push_back({id, FailedResult(HttpRequestState::Error, std::move(refusal))});
    }
    mInFlight.emplace(id, Entry{std::move(request), std::move(callback), false});
    return id;
}

bool HttpClient::Abort(HttpRequestId id) {
    auto it = mInFlight.find(id);
    if (it == mInFlight.end() || it->second.mAborted) return false;
    // The entry stays in the map, only marked, so Pump can still find its callback. The mark also
    // makes a second Abort return false.
    it->second.mAborted = true;
    mTransport->Cancel(id);
    mLocal.push_back({id, FailedResult(HttpRequestState::Aborted, "The request was aborted.")});
    return true;
}

bool HttpClient::IsInFlight(HttpRequestId id) const {
    auto it = mInFlight.find(id);
    return it != mInFlight.end() && !it->second.mAborted;
}

size_t HttpClient::Pump() {
    if (mPumping) return 0;  // a callback that pumps again would walk the batch being delivered
    mPumping = true;

    std::vector<HttpCompletion> batch;
    batch.swap(mBatch);
    batch.clear();
    for (HttpCompletion& local : mLocal) batch.push_back(std::move(local));
    mLocal.clear();
    mTransport->TakeCompleted(batch);

    size_t delivered = 0;
    for (HttpCompletion& completion : batch) {
        auto it = mInFlight.find(completion.mId);
        if (it == mInFlight.end()) continue;  // already delivered (an abort racing its reply)
        // The entry leaves the map before its callback runs, because a callback that sends could
        // rehash the map and invalidate the iterator. Inside its own callback a request is
        // therefore no longer in flight, and aborting it returns false.
        Entry entry = std::move(it->second);
        mInFlight.erase(it);

        // An earlier callback of this same batch may have set mAborted. The outcome that Abort
        // queued in mLocal then finds no entry on the next Pump.
        HttpResult result = entry.mAborted
                                ? FailedResult(HttpRequestState::Aborted, "The request was aborted.")
                                : std::move(completion.mResult);
        // Checked here as well, so the limit holds whatever the transport does. A body of exactly
        // the limit passes.
        const size_t limit = LimitsFor(entry.mRequest).mMaxBodyBytes;
        if (result.mState == HttpRequestState::Finished && result.mBody.size() > limit) {
            result = FailedResult(HttpRequestState::Error,
                                  Format("The reply is larger than the limit of {0} bytes.", limit));
        }
        if (result.mState == HttpRequestState::Pending) {
            result = FailedResult(HttpRequestState::Error, "The transport reported no outcome.");
        }

        ++delivered;
        if (!entry.mCallback) continue;
        try {
            entry.mCallback(entry.mRequest, result);
        } catch (const std::exception& e) {
            Log::Error(Format("HttpClient.Pump: Callback error [{0}]", e.what()));
        } catch (...) {
            Log::Error("HttpClient.Pump: Callback error [unknown exception]");
        }
    }

    batch.clear();
    mBatch.swap(batch);
    mPumping = false;
    return delivered;
}

}  // namespace kelv
