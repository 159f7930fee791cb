/*
 * Answers HTTP requests from memory, with no network or thread of its own. Start records each
 * request; the result comes either at once from mResponder or later through Complete, and waits in
 * mCompleted until TakeCompleted hands it out. A recorded request ends once, as completed or as
 * cancelled, and whichever comes first wins.
 */
#include "platform/net/FakeHttpTransport.h"

#include <algorithm>
#include <cctype>

namespace kelv {

const HttpHeader* FakeHttpTransport::Sent::FindHeader(std::string_view name) const {
    for (const HttpHeader& header : mHeaders) {
        // Sizes are compared first because std::equal reads as many characters from the header as
        // name has. Letter case is ignored, and the first match wins.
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

const FakeHttpTransport::Sent* FakeHttpTransport::Find(HttpRequestId id) const {
    for (const Sent& sent : mSent) {
        if (sent.mId == id) return &sent;
    }
    return nullptr;
}

FakeHttpTransport::Sent* FakeHttpTransport::FindMutable(HttpRequestId id) {
    return const_cast<Sent*>(static_cast<const FakeHttpTransport*>(this)->Find(id));
}

size_t FakeHttpTransport::WaitingCount() const {
    return static_cast<size_t>(std::count_if(mSent.begin(), mSent.end(),
                                             [](const Sent& s) { return !s.mCancelled && !s.mCompleted; }));
}

// Returns false for an id that is unknown, cancelled or already completed, so a second result is
// never queued for the same record.
bool FakeHttpTransport::Complete(HttpRequestId id, HttpResult result) {
    Sent* sent = FindMutable(id);
    if (!sent || sent->mCancelled || sent->mCompleted) return false;
    sent->mCompleted = true;
    mCompleted.push_back({id, std::move(result)});
    return true;
}

HttpResult FakeHttpTransport::Reply(long statusCode, std::string body, std::vector<HttpHeader> headers) {
    HttpResult result;
    result.mState = HttpRequestState::Finished;
    result.mStatusCode = statusCode;
    result.mBody = std::move(body);
    result.mHeaders = std::move(headers);
    return result;
}

HttpResult FakeHttpTransport::Failure(HttpRequestState state, std::string errorText) {
    HttpResult result;
    result.mState = state;
    result.mErrorText = std::move(errorText);
    return result;
}

void FakeHttpTransport::Start(HttpRequestId id, const HttpRequest& request,
                              const HttpTransferLimits& limits) {
    Sent sent;
    sent.mId = id;
    sent.mMethod = request.mMethod;
    sent.mUrl = request.mUrl;
    sent.mHeaders = request.mHeaders;
    sent.mBody = request.mBody;
    sent.mLimits = limits;
    // Recorded before the responder runs, because Complete looks the request up by its id.
    mSent.push_back(std::move(sent));
    if (mResponder) {
        // An empty answer leaves the request waiting for a later Complete.
        if (std::optional<HttpResult> answer = mResponder(mSent.back())) Complete(id, std::move(*answer));
    }
}

void FakeHttpTransport::Cancel(HttpRequestId id) {
    Sent* sent = FindMutable(id);
    // A cancel after completion changes nothing; the queued result is still delivered.
    if (!sent || sent->mCompleted) return;
    sent->mCancelled = true;
}

void FakeHttpTransport::TakeCompleted(std::vector<HttpCompletion>& out) {
    for (HttpCompletion& completion : mCompleted) out.push_back(std::move(completion));
    // Moved-from entries are dropped here, so each completion is handed out once.
    mCompleted.clear();
}

}  // namespace kelv
