/*
 * Carries each request from the caller's thread to a worker and back. Start queues a Job in the
 * inbox, Run configures it and keeps it in its own active map while curl calls OnConnected,
 * OnHeader and OnBody on it, and the result goes to the outbox for TakeCompleted. The mutex guards
 * the exchanged lists and the stop flag; active jobs belong to the worker, so the callbacks need
 * no lock. Callers post first and then wake the worker, which may be asleep in curl_multi_poll.
 */
#include "platform/net/CurlHttpTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/log/Log.h"

namespace kelv {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMaxHeaderBytes = 64 * 1024;
constexpr size_t kMaxHeaderCount = 200;
// curl enforces the connect time-out; this margin only catches a connect that curl never ends.
constexpr std::chrono::milliseconds kConnectSafetyMargin{2000};
// Upper bound for one sleep of the worker, used when no deadline is nearer.
constexpr std::chrono::milliseconds kLongestWait{1000};

void InitializeCurlOnce() {
    static std::once_flag once;
    // Constructors running on several threads wait here until the one global set-up is done.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string Trim(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
    // Header lines arrive with their line ending, so the tail loses CR and LF as well as blanks.
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' ||
                           text[end - 1] == '\n')) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

}  // namespace

// One transfer: its copied input, curl handles and progress. Curl keeps raw pointers to this
// object and to its body and error buffer, so a job stays behind a unique_ptr and must not move or
// die while its handle is in use.
struct CurlHttpTransport::Job {
    HttpRequestId mId = 0;
    HttpTransferLimits mLimits;
    HttpMethod mMethod = HttpMethod::Get;
    std::string mUrl;
    std::string mBody;
    std::vector<HttpHeader> mHeaders;

    CURL* mEasy = nullptr;
    // Curl does not copy this list; it must outlive the transfer.
    curl_slist* mHeaderList = nullptr;
    char mErrorBuffer[CURL_ERROR_SIZE] = {};

    // Set in Start, so time spent in the inbox counts towards the connect safety deadline.
    Clock::time_point mStarted;
    Clock::time_point mConnectedAt;
    Clock::time_point mLastProgress;
    bool mConnected = false;
    bool mBodyTooLarge = false;
    bool mHeadersTooLarge = false;
    // Counts over the whole transfer; an interim reply clears the stored headers but not this sum.
    size_t mHeaderBytes = 0;
    HttpResult mResult;

    ~Job() {
        // The handle goes first because it still refers to the header list. Either can be null
        // when Configure gave up early.
        if (mEasy) curl_easy_cleanup(mEasy);
        if (mHeaderList) curl_slist_free_all(mHeaderList);
    }
};

// What callers and the worker share. The constructor sets mMulti and mCaFile before the thread
// starts, so the worker reads these two without the lock.
struct CurlHttpTransport::Shared {
    std::mutex mMutex;
    std::vector<std::unique_ptr<Job>> mInbox;
    std::vector<HttpRequestId> mCancels;
    std::vector<HttpCompletion> mOutbox;
    bool mStop = false;
    CURLM* mMulti = nullptr;  // driven by the worker only; curl_multi_wakeup is safe from any thread
    std::string mCaFile;
};

namespace {

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<CurlHttpTransport::Job*>(user);
    const size_t bytes = size * count;
    // Checked before appending, so the stored body never passes the limit: with a limit of 100 and
    // 90 bytes held, a chunk of 20 is refused whole. This counts what really arrives, even when
    // the reply announces no length.
    if (job->mResult.mBody.size() + bytes > job->mLimits.mMaxBodyBytes) {
        job->mBodyTooLarge = true;
        return 0;  // curl stops the transfer with a write error
    }
    job->mResult.mBody.append(data, bytes);
    job->mLastProgress = Clock::now();
    return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* job = static_cast<CurlHttpTransport::Job*>(user);
    const size_t bytes = size * count;
    job->mHeaderBytes += bytes;
    if (job->mHeaderBytes > kMaxHeaderBytes || job->mResult.mHeaders.size() >= kMaxHeaderCount) {
        // Curl will report only a write error; the flag lets OutcomeOf name the real cause.
        job->mHeadersTooLarge = true;
        return 0;
    }
    job->mLastProgress = Clock::now();
    std::string_view line(data, bytes);
    if (line.starts_with("HTTP/")) {
        job->mResult.mHeaders.clear();  // an interim reply (100 Continue) came first
        return bytes;
    }
    const size_t colon = line.find(':');
    // The blank line that ends the headers, and lines without a name, are accepted but not stored.
    // "Content-Type: text/html" is stored as the name "Content-Type" and the value "text/html".
    if (colon != std::string_view::npos && colon > 0) {
        job->mResult.mHeaders.push_back({Trim(line.substr(0, colon)), Trim(line.substr(colon + 1))});
    }
    return bytes;
}

// Called once the connection stands (TCP and, for https, TLS), before the request is sent.
int OnConnected(void* user, char*, char*, int, int) {
    auto* job = static_cast<CurlHttpTransport::Job*>(user);
    // From here on Run applies the response time-out in place of the connect limit.
    job->mConnected = true;
    job->mConnectedAt = Clock::now();
    job->mLastProgress = job->mConnectedAt;
    return CURL_PREREQFUNC_OK;
}

// Builds the curl handle on the worker thread. On failure the job keeps whatever was created so
// far, and its destructor frees it.
bool Configure(CurlHttpTransport::Job& job, const std::string& caFile) {
    CURL* easy = curl_easy_init();
    if (!easy) return false;
    job.mEasy = easy;

    for (const HttpHeader& header : job.mHeaders) {
        std::string line = header.mName + ": " + header.mValue;
        // A plain "Name:" would tell curl to leave the header out.
        if (header.mValue.empty()) line = header.mName + ";";  // curl's form for an empty value
        // A failed append returns null and leaves the old list intact; the separate variable keeps
        // that list reachable for the destructor.
        curl_slist* grown = curl_slist_append(job.mHeaderList, line.c_str());
        if (!grown) return false;
        job.mHeaderList = grown;
    }
    // No 100-continue round trip for bodies over 1 KiB.
    curl_slist* grown = curl_slist_append(job.mHeaderList, "Expect:");
    if (!grown) return false;
    job.mHeaderList = grown;

    bool ok = true;
    auto set = [&](CURLoption option, auto value) {
        // The first failure sticks: later options are skipped and Configure returns false.
        ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
    };
    set(CURLOPT_URL, job.mUrl.c_str());
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_FORBID_REUSE, 1L);
    set(CURLOPT_FRESH_CONNECT, 1L);
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_CONNECTTIMEOUT_MS,
        static_cast<long>(std::max<int64_t>(1, job.mLimits.mConnectTimeout.count())));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // Without a file, curl keeps its default certificate store.
    if (!caFile.empty()) set(CURLOPT_CAINFO, caFile.c_str());
    // The loopback stand-in server must never be reached through a proxy from the environment.
    set(CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.mLimits.mMaxBodyBytes));
    set(CURLOPT_HTTPHEADER, job.mHeaderList);
    set(CURLOPT_ERRORBUFFER, job.mErrorBuffer);
    set(CURLOPT_WRITEFUNCTION, &OnBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&job));
    set(CURLOPT_HEADERFUNCTION, &OnHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&job));
    set(CURLOPT_PREREQFUNCTION, &OnConnected);
    set(CURLOPT_PREREQDATA, static_cast<void*>(&job));
    set(CURLOPT_PRIVATE, static_cast<void*>(&job));

    // Curl reads the body from the job's own string instead of copying it. The explicit size lets
    // a body contain zero bytes, which would otherwise end it early.
    if (job.mMethod == HttpMethod::Post) {
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.mBody.size()));
        set(CURLOPT_POSTFIELDS, job.mBody.data());
    } else if (!job.mBody.empty()) {
        // A GET that carries a body: curl sends it like a POST's, under the GET method word.
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(job.mBody.size()));
        set(CURLOPT_POSTFIELDS, job.mBody.data());
        set(CURLOPT_CUSTOMREQUEST, "GET");
    } else {
        set(CURLOPT_HTTPGET, 1L);
    }
    return ok;
}

HttpResult Failure(HttpRequestState state, std::string text) {
    HttpResult result;
    result.mState = state;
    result.mErrorText = std::move(text);
    return result;
}

// The outcome of a transfer that curl ended.
HttpResult OutcomeOf(CurlHttpTransport::Job& job, CURLcode code) {
    // Any complete reply counts as finished, whatever its status; a 404 arrives here too, with its
    // body and headers.
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(job.mEasy, CURLINFO_RESPONSE_CODE, &status);
        HttpResult result = std::move(job.mResult);
        result.mState = HttpRequestState::Finished;
        result.mStatusCode = status;
        result.mErrorText.clear();
        return result;
    }
    // The size flags are tested before the generic cases because a transfer stopped by a callback
    // carries only curl's write error.
    if (job.mBodyTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        return Failure(HttpRequestState::Error,
                       Format("The reply is larger than the limit of {0} bytes.", job.mLimits.mMaxBodyBytes));
    }
    if (job.mHeadersTooLarge) return Failure(HttpRequestState::Error, "The reply's headers are too large.");
    if (code == CURLE_OPERATION_TIMEDOUT) {
        // Only the connect time-out is curl's; the response time-out is the worker's own.
        return Failure(
            job.mConnected ? HttpRequestState::ResponseTimedOut : HttpRequestState::ConnectionTimedOut,
            job.mConnected ? "The response timed out." : "The connection timed out.");
    }
    std::string text = job.mErrorBuffer[0] != '\0' ? std::string(job.mErrorBuffer) : curl_easy_strerror(code);
    // The address may carry a token in its query; an error text never repeats it.
    const size_t query = job.mUrl.find('?');
    if (query != std::string::npos && text.find(job.mUrl.substr(query + 1)) != std::string::npos) {
        text = curl_easy_strerror(code);
    }
    return Failure(HttpRequestState::Error, text);
}

}  // namespace

CurlHttpTransport::CurlHttpTransport(const HttpClientOptions& options) : mShared(std::make_shared<Shared>()) {
    InitializeCurlOnce();
    mShared->mCaFile = options.mCaFile;
    mShared->mMulti = curl_multi_init();
    // Without an engine no worker is started. The object stays usable: Start then answers each
    // request with an error completion.
    if (!mShared->mMulti) {
        Log::Error("CurlHttpTransport: the transfer engine could not be created");
        return;
    }
    // No multiplexing; together with the fresh, never reused connections set in Configure, each
    // transfer has a connection of its own.
    curl_multi_setopt(mShared->mMulti, CURLMOPT_PIPELINING, static_cast<long>(CURLPIPE_NOTHING));
    // Started last, since Run reads the shared set-up as soon as it begins.
    mWorker = std::thread([this] { Run(); });
}

CurlHttpTransport::~CurlHttpTransport() {
    {
        std::lock_guard lock(mShared->mMutex);
        mShared->mStop = true;
    }
    // Ends a sleep in curl_multi_poll, so the join need not wait for its time-out.
    if (mShared->mMulti) curl_multi_wakeup(mShared->mMulti);
    // The worker must be gone before the multi handle is freed, because Run uses it until its last
    // step and detaches its active handles there.
    if (mWorker.joinable()) mWorker.join();
    // Jobs still queued were never added to the multi handle, so they can simply be destroyed.
    mShared->mInbox.clear();
    if (mShared->mMulti) curl_multi_cleanup(mShared->mMulti);
}

void CurlHttpTransport::Start(HttpRequestId id, const HttpRequest& request,
                              const HttpTransferLimits& limits) {
    // The request is copied whole, so the caller may change or destroy its own after the call
    // returns.
    auto job = std::make_unique<Job>();
    job->mId = id;
    job->mLimits = limits;
    job->mMethod = request.mMethod;
    job->mUrl = request.mUrl;
    job->mBody = request.mBody;
    job->mHeaders = request.mHeaders;
    job->mStarted = Clock::now();
    if (!mShared->mMulti) {
        std::lock_guard lock(mShared->mMutex);
        mShared->mOutbox.push_back(
            {id, Failure(HttpRequestState::Error, "The transfer engine is not available.")});
        return;
    }
    {
        std::lock_guard lock(mShared->mMutex);
        mShared->mInbox.push_back(std::move(job));
    }
    // Woken after the lock is released, so the worker does not wake only to wait for the mutex.
    curl_multi_wakeup(mShared->mMulti);
}

void CurlHttpTransport::Cancel(HttpRequestId id) {
    {
        std::lock_guard lock(mShared->mMutex);
        // Only a note to the worker. If the transfer ends before the note is read, its completion
        // can still come out of TakeCompleted.
        mShared->mCancels.push_back(id);
    }
    if (mShared->mMulti) curl_multi_wakeup(mShared->mMulti);
}

void CurlHttpTransport::TakeCompleted(std::vector<HttpCompletion>& out) {
    std::lock_guard lock(mShared->mMutex);
    // Appends to out and leaves what it already holds.
    for (HttpCompletion& completion : mShared->mOutbox) out.push_back(std::move(completion));
    mShared->mOutbox.clear();
}

// The worker's loop. Each pass takes the posted work, starts and cancels transfers, lets curl run,
// collects ended transfers, applies the deadlines, publishes the results and sleeps until the next
// event or deadline.
void CurlHttpTransport::Run() {
    CURLM* multi = mShared->mMulti;
    std::unordered_map<HttpRequestId, std::unique_ptr<Job>> active;
    std::vector<std::unique_ptr<Job>> incoming;
    std::vector<HttpRequestId> cancels;
    std::vector<HttpCompletion> finished;

    auto finish = [&](Job& job, HttpResult result) {
        // The handle must leave the multi before the job's destructor cleans it up. The job
        // reference is dead once finish returns.
        curl_multi_remove_handle(multi, job.mEasy);
        finished.push_back({job.mId, std::move(result)});
        active.erase(job.mId);  // destroys the job
    };

    while (true) {
        {
            std::lock_guard lock(mShared->mMutex);
            if (mShared->mStop) break;
            // The local lists are empty here, so swapping takes the posted work and leaves empty
            // lists behind while holding the lock only briefly.
            incoming.swap(mShared->mInbox);
            cancels.swap(mShared->mCancels);
        }

        for (std::unique_ptr<Job>& job : incoming) {
            const HttpRequestId id = job->mId;
            if (!Configure(*job, mShared->mCaFile) || curl_multi_add_handle(multi, job->mEasy) != CURLM_OK) {
                finished.push_back(
                    {id, Failure(HttpRequestState::Error, "The request could not be prepared.")});
                continue;
            }
            active[id] = std::move(job);
        }
        incoming.clear();
        // Handled after the incoming jobs, so a request started and cancelled before the same pass
        // is dropped before curl sends anything. An id no longer active is ignored.
        for (HttpRequestId id : cancels) {
            auto it = active.find(id);
            if (it == active.end()) continue;
            curl_multi_remove_handle(multi, it->second->mEasy);
            active.erase(it);
        }
        cancels.clear();

        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            void* priv = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &priv);
            auto* job = static_cast<Job*>(priv);
            if (!job || !active.contains(job->mId)) continue;
            // Copied out first: removing the handle in finish invalidates the message.
            const CURLcode code = message->data.result;
            finish(*job, OutcomeOf(*job, code));
        }

        // The worker's own deadlines: the response time-out and the connect safety net.
        const Clock::time_point now = Clock::now();
        Clock::time_point nextDeadline = now + kLongestWait;
        // Collected first, because finish erases from the map this loop walks.
        std::vector<Job*> expired;
        for (auto& [id, job] : active) {
            Clock::time_point deadline;
            if (!job->mConnected) {
                // With a connect time-out of 10 s, the worker steps in 12 s after Start.
                deadline = job->mStarted + job->mLimits.mConnectTimeout + kConnectSafetyMargin;
            } else if (job->mLimits.mKind == HttpTransferKind::Download) {
                // With a response time-out of 30 s, a download that last received data at second
                // 25 may run to second 55; the other kinds end 30 s after connecting.
                deadline = job->mLastProgress + job->mLimits.mResponseTimeout;
            } else {
                deadline = job->mConnectedAt + job->mLimits.mResponseTimeout;
            }
            if (now >= deadline) {
                expired.push_back(job.get());
            } else {
                nextDeadline = std::min(nextDeadline, deadline);
            }
        }
        for (Job* job : expired) {
            const bool connected = job->mConnected;
            finish(*job, Failure(connected ? HttpRequestState::ResponseTimedOut
                                           : HttpRequestState::ConnectionTimedOut,
                                 connected ? "The response timed out." : "The connection timed out."));
        }

        if (!finished.empty()) {
            std::lock_guard lock(mShared->mMutex);
            for (HttpCompletion& completion : finished) mShared->mOutbox.push_back(std::move(completion));
            finished.clear();
        }

        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(nextDeadline - Clock::now());
        // The cast drops fractions, so one is added: with 4.7 ms left, waiting 5 ms passes the
        // deadline instead of waking early and spinning. A deadline already past gives a wait of 0
        // or 1 ms.
        const int waitMs = static_cast<int>(std::clamp<int64_t>(wait.count() + 1, 0, kLongestWait.count()));
        // Returns early on socket activity or a wake-up. Curl remembers a wake-up sent before the
        // call, so work posted since the swap is not left waiting.
        curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
    }

    // Detached before the jobs are destroyed, the same order as in finish.
    for (auto& [id, job] : active) curl_multi_remove_handle(multi, job->mEasy);
    active.clear();
}

}  // namespace kelv
