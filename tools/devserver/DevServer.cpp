/*
 * Connects libmicrohttpd's C callbacks to the rules, the API and the log. The library calls
 * AccessHandler several times for one request: OnRequest first sets up a context, then gathers the
 * body, and on the last call matches a rule, gets a reply, records it and queues it. Delays, hangs
 * and stalls all wait in SleepUnlessStopping, on the thread of their own connection. Stop wakes
 * those waits before it shuts the daemon down, and Start has everything a request needs ready
 * before the daemon runs, apart from the base URL, which needs the bound port.
 */
#include "tools/devserver/DevServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/log/Log.h"

namespace kelv::devserver {

namespace {

// 4 MiB, or 4194304 bytes. A larger body does not end the request; it is passed on with
// mBodyTooLarge set.
constexpr size_t kMaxRequestBodyBytes = size_t(4) << 20;
// Upper bound for a hang or a stall, so that a forgotten connection gives its thread back in the
// end. Stop ends the wait sooner.
constexpr std::chrono::minutes kLongestHang{10};

// What OnRequest keeps between the library's calls for one request. It is created on the first
// call and deleted in RequestCompleted.
struct RequestContext {
    std::string mBody;
    bool mTooLarge = false;
};

// A reply body sent in pieces. It owns the text because ReadTrickle runs after OnRequest has
// returned; the library frees it through FreeTrickle.
struct Trickle {
    DevServer* mServer = nullptr;
    std::string mBody;
    size_t mChunkBytes = 0;
    int mChunkDelayMs = 0;
    std::optional<size_t> mStallAfter;
};

// An empty file counts as a failure, so Start reports it by name instead of passing an empty
// certificate to the library.
bool ReadWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return !out.empty();
}

// Keeps the path and query as sent: the server decodes segments and values itself, so an encoded
// "/" inside an identifier stays inside its segment.
size_t KeepEscapes(void*, MHD_Connection*, char* text) { return std::strlen(text); }

// A message longer than 1023 characters is cut to fit the buffer. Trailing line breaks are dropped
// before the text goes to the log.
void LogFromLibrary(void*, const char* format, va_list arguments) {
    char line[1024];
    std::vsnprintf(line, sizeof(line), format, arguments);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    Log::Warning("devserver: " + text);
}

// The closure pointer is the DevServer given to MHD_start_daemon. OnRequest returns a plain int so
// that the header can do without microhttpd.h; MHD_NO makes the library close the connection.
MHD_Result AccessHandler(void* self, MHD_Connection* connection, const char* url, const char* method,
                         const char*, const char* uploadData, size_t* uploadSize, void** context) {
    return static_cast<DevServer*>(self)->OnRequest(connection, url, method, uploadData, uploadSize,
                                                    context) != 0
               ? MHD_YES
               : MHD_NO;
}

// Runs at the end of a request, also when it was broken off, so the context is freed on each path.
// A null context is fine for delete.
void RequestCompleted(void*, MHD_Connection*, void** context, MHD_RequestTerminationCode) {
    delete static_cast<RequestContext*>(*context);
    *context = nullptr;
}

// A null key or value becomes empty text, since a std::string must not be built from null.
// Repeated headers are kept in the order received.
MHD_Result CollectHeader(void* out, MHD_ValueKind, const char* key, const char* value) {
    static_cast<DevRequest*>(out)->mHeaders.emplace_back(key ? key : "", value ? value : "");
    return MHD_YES;
}

// KeepEscapes left the text encoded, so it is decoded here. A pair that fails to decode is left
// out and flagged, and MHD_YES lets the library go on to the next one.
MHD_Result CollectQuery(void* out, MHD_ValueKind, const char* key, const char* value) {
    auto* request = static_cast<DevRequest*>(out);
    std::string name;
    std::string text;
    if (!PercentDecode(key ? key : "", true, name) || !PercentDecode(value ? value : "", true, text)) {
        request->mQueryMalformed = true;
        return MHD_YES;
    }
    request->mQuery.emplace_back(std::move(name), std::move(text));
    return MHD_YES;
}

// Fills one piece of the body starting at position. With 10 bytes, chunk=4 and stall-after=6, the
// calls give 4 bytes at 0, then 2 at 4, and at 6 the stall begins. The end is tested first, so a
// stall point at or past the body's size has no effect.
ssize_t ReadTrickle(void* cls, uint64_t position, char* buffer, size_t max) {
    auto* trickle = static_cast<Trickle*>(cls);
    const size_t at = static_cast<size_t>(position);
    if (at >= trickle->mBody.size()) return MHD_CONTENT_READER_END_OF_STREAM;
    if (trickle->mStallAfter && at >= *trickle->mStallAfter) {
        trickle->mServer->SleepUnlessStopping(kLongestHang);
        // The response was created with the full body size, so ending here closes the connection
        // on an unfinished body.
        return MHD_CONTENT_READER_END_WITH_ERROR;
    }
    // The pause falls between pieces; the first one goes out at once.
    if (at > 0 && trickle->mChunkDelayMs > 0 &&
        !trickle->mServer->SleepUnlessStopping(std::chrono::milliseconds(trickle->mChunkDelayMs))) {
        return MHD_CONTENT_READER_END_WITH_ERROR;
    }
    size_t count = std::min(max, trickle->mBody.size() - at);
    if (trickle->mChunkBytes > 0) count = std::min(count, trickle->mChunkBytes);
    // Cannot wrap below zero, because a position at or past the stall point has already returned
    // above.
    if (trickle->mStallAfter) count = std::min(count, *trickle->mStallAfter - at);
    std::memcpy(buffer, trickle->mBody.data() + at, count);
    return static_cast<ssize_t>(count);
}

void FreeTrickle(void* cls) { delete static_cast<Trickle*>(cls); }

}  // namespace

DevServer::DevServer() = default;

DevServer::~DevServer() { Stop(); }

std::string DevServer::BaseUrl() const {
    return std::string(mHttps ? "https" : "http") + "://127.0.0.1:" + std::to_string(mPort);
}

// wait_for returns the predicate's value, so true means the whole time has passed. If the server
// is already stopping, it returns false without waiting.
bool DevServer::SleepUnlessStopping(std::chrono::milliseconds duration) {
    std::unique_lock lock(mStopMutex);
    return !mStopSignal.wait_for(lock, duration, [this] { return mStopping.load(); });
}

// On failure, error holds the reason and no daemon is running. The checks go from fixtures over
// rules and journal to the certificate, and only then is a port opened.
bool DevServer::Start(const DevServerOptions& options, std::string& error) {
    if (!mStore.Load(options.mFixtures, error)) return false;
    for (const std::string& warning : mStore.Warnings()) Log::Warning("devserver: " + warning);
    for (const FixtureUser& user : mStore.Users()) Log::RegisterSecret(user.mPassword);
    mApi = std::make_unique<ServerApi>(mStore);

    for (const std::string& rule : options.mRules) {
        if (!mRules.AddRule(rule, error)) {
            error = "--rule \"" + rule + "\": " + error;
            return false;
        }
    }
    if (!options.mControlFile.empty()) mRules.SetControlFile(options.mControlFile);
    mJournalFile = options.mJournalFile;
    if (!mJournalFile.empty()) {
        // Empties the journal of an earlier run and at the same time proves that it can be
        // written. Record appends to it from then on.
        std::ofstream truncate(mJournalFile, std::ios::trunc);
        if (!truncate) {
            error = mJournalFile + ": cannot be written";
            return false;
        }
    }

    mHttps = options.mHttps;
    if (mHttps) {
        // The library takes the PEM text itself rather than file names, so both files are read
        // into members first.
        if (!ReadWholeFile(options.mCertFile, mCertPem)) {
            error = "the certificate file " + options.mCertFile + " cannot be read";
            return false;
        }
        if (!ReadWholeFile(options.mKeyFile, mKeyPem)) {
            error = "the key file " + options.mKeyFile + " cannot be read";
            return false;
        }
    }

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(options.mPort));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);

    // OnRequest and ReadTrickle block inside their callbacks, which is why each connection needs
    // its own thread. They can run at the same time, so the rules and the journal have locks.
    unsigned flags =
        MHD_USE_AUTO | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION | MHD_USE_ERROR_LOG;
    if (mHttps) flags |= MHD_USE_TLS;
    if (mHttps) {
        // The options form a variadic list without type checks: each needs its exact number of
        // arguments, such as function and closure for the logger, and MHD_OPTION_END must come
        // last. The logger stands first so that trouble with later options already reaches it. The
        // port argument is 0 because MHD_OPTION_SOCK_ADDR carries the real one.
        mDaemon = MHD_start_daemon(
            flags, 0, nullptr, nullptr, &AccessHandler, this, MHD_OPTION_EXTERNAL_LOGGER, &LogFromLibrary,
            nullptr, MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address), MHD_OPTION_HTTPS_MEM_CERT,
            mCertPem.c_str(), MHD_OPTION_HTTPS_MEM_KEY, mKeyPem.c_str(), MHD_OPTION_UNESCAPE_CALLBACK,
            &KeepEscapes, nullptr, MHD_OPTION_NOTIFY_COMPLETED, &RequestCompleted, nullptr,
            MHD_OPTION_CONNECTION_TIMEOUT, 60u, MHD_OPTION_END);
    } else {
        // The same list without the certificate and key; a change to the shared options has to be
        // made in both calls.
        mDaemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &AccessHandler, this,
                                   MHD_OPTION_EXTERNAL_LOGGER, &LogFromLibrary, nullptr, MHD_OPTION_SOCK_ADDR,
                                   reinterpret_cast<sockaddr*>(&address), MHD_OPTION_UNESCAPE_CALLBACK,
                                   &KeepEscapes, nullptr, MHD_OPTION_NOTIFY_COMPLETED, &RequestCompleted,
                                   nullptr, MHD_OPTION_CONNECTION_TIMEOUT, 60u, MHD_OPTION_END);
    }
    if (!mDaemon) {
        error = "the server could not listen on 127.0.0.1:" + std::to_string(options.mPort) +
                (mHttps ? " (is the certificate and key pair valid?)" : "");
        return false;
    }
    // With port 0 the system picks the port, so it is known only after binding. mPort must be set
    // before BaseUrl is used on the next line.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(mDaemon, MHD_DAEMON_INFO_BIND_PORT);
    mPort = info ? info->port : options.mPort;
    mApi->SetBaseUrl(BaseUrl());
    return true;
}

void DevServer::Stop() {
    {
        // Setting the flag under the mutex keeps a thread from testing it, missing the
        // notification and then sleeping its full time.
        std::lock_guard lock(mStopMutex);
        mStopping = true;
    }
    mStopSignal.notify_all();
    if (mDaemon) {
        // Waits for the connection threads to finish. Without the wake-up before it, a hanging
        // route could hold this call for up to ten minutes.
        MHD_stop_daemon(mDaemon);
        mDaemon = nullptr;
    }
}

// Writes one log line and, if a journal is set, one JSON line. Values are masked by their key
// first, and then the finished text goes through ScrubSecrets with the API's list.
void DevServer::Record(const DevRequest& request, const std::string& outcome, const ControlRule* rule,
                       size_t replyBytes) {
    const std::vector<std::string> secrets = mApi->Secrets();
    std::string query;
    for (const auto& [key, value] : request.mQuery) {
        query += (query.empty() ? "?" : "&") + key + "=" + MaskQueryValue(key, value);
    }
    std::string headers;
    for (const auto& [key, value] : request.mHeaders) {
        headers += (headers.empty() ? "" : "; ") + key + "=" + MaskHeaderValue(key, value);
    }
    const std::string body = MaskBody(request.mBody);
    std::string line = request.mMethod + " " + request.mPath + query + " -> " + outcome;
    // A dropped or hanging request gets no reply, so a size would mean nothing.
    if (outcome != "drop" && outcome != "hang") line += ", " + std::to_string(replyBytes) + " bytes";
    line += " | headers: " + headers;
    if (!body.empty()) line += " | body: " + body;
    if (rule) line += " | rule: " + rule->mText;
    // One request, one line: a line break sent by a client cannot forge log lines.
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    Log::Info("devserver: " + ScrubSecrets(line, secrets));

    if (mJournalFile.empty()) return;
    // The ordered variant writes keys in the order they are added. A repeated query key or header
    // keeps only its last value here, while the log line above shows each one.
    nlohmann::ordered_json entry{{"method", request.mMethod}, {"path", request.mPath}};
    nlohmann::ordered_json queryObject = nlohmann::ordered_json::object();
    for (const auto& [key, value] : request.mQuery) queryObject[key] = MaskQueryValue(key, value);
    nlohmann::ordered_json headerObject = nlohmann::ordered_json::object();
    for (const auto& [key, value] : request.mHeaders) {
        std::string name = key;
        // Lower case lets tests look a header up however the client wrote it. The cast to unsigned
        // char is needed because tolower is undefined for negative values.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        headerObject[name] = MaskHeaderValue(key, value);
    }
    entry["query"] = queryObject;
    entry["headers"] = headerObject;
    entry["body"] = body;
    entry["outcome"] = outcome;
    if (rule) entry["rule"] = rule->mText;
    // An indent of -1 keeps the entry on one line. The replace handler swaps invalid UTF-8 for a
    // replacement character, where the default would throw.
    const std::string text =
        ScrubSecrets(entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), secrets);
    // Keeps entries from different connection threads from mixing within a line.
    std::lock_guard lock(mJournalMutex);
    std::ofstream out(mJournalFile, std::ios::app);
    out << text << '\n';
}

int DevServer::OnRequest(MHD_Connection* connection, const char* url, const char* method,
                         const char* uploadData, size_t* uploadSize, void** context) {
    // A null context marks the first call for a request. Returning without a reply makes the
    // library go on and deliver the body.
    if (*context == nullptr) {
        *context = new RequestContext();
        return 1;  // the headers are in; the body (if any) follows
    }
    auto* pending = static_cast<RequestContext*>(*context);
    if (*uploadSize != 0) {
        // The size is checked before appending, so the buffer never grows past the limit. Setting
        // *uploadSize to 0 afterwards tells the library that the piece was consumed, whether it
        // was stored or not.
        if (pending->mBody.size() + *uploadSize > kMaxRequestBodyBytes) {
            pending->mTooLarge = true;
        } else {
            pending->mBody.append(uploadData, *uploadSize);
        }
        *uploadSize = 0;
        return 1;
    }

    DevRequest request;
    request.mMethod = method ? method : "";
    request.mPath = url ? url : "";
    request.mBody = std::move(pending->mBody);
    request.mBodyTooLarge = pending->mTooLarge;
    MHD_get_connection_values(connection, MHD_HEADER_KIND, &CollectHeader, &request);
    MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &CollectQuery, &request);

    // Match uses up one count of a times=N rule, so it is called once per request, on the final
    // call only.
    const std::optional<ControlRule> rule = mRules.Match(request.mMethod, request.mPath);
    const ControlRule* applied = rule ? &*rule : nullptr;
    // If Stop interrupts the delay, the connection closes without a reply and nothing is recorded.
    if (rule && rule->mDelayMs > 0 && !SleepUnlessStopping(std::chrono::milliseconds(rule->mDelayMs)))
        return 0;
    if (rule && rule->mDrop) {
        Record(request, "drop", applied, 0);
        return 0;  // libmicrohttpd closes the connection without a reply
    }
    if (rule && rule->mHang) {
        // Recorded before the wait, so a test can see the request in the journal while its client
        // is still hanging.
        Record(request, "hang", applied, 0);
        SleepUnlessStopping(kLongestHang);
        return 0;
    }

    DevResponse reply;
    // A rule with a status answers by itself and the API is not asked. The body and bytes actions
    // are read only in this branch, and bytes wins over body.
    if (rule && rule->mStatus) {
        reply.mStatus = *rule->mStatus;
        if (rule->mBytes) {
            reply.mBody.assign(*rule->mBytes, 'x');
            reply.mContentType = "application/octet-stream";
        } else {
            reply.mBody = rule->mBody.value_or("");
            // Judged by the first character alone: {"a":1} is sent as application/json, while
            // "busy" or an empty body is text/plain.
            const bool looksJson = !reply.mBody.empty() && (reply.mBody[0] == '{' || reply.mBody[0] == '[');
            reply.mContentType = looksJson ? "application/json" : "text/plain";
        }
    } else {
        reply = mApi->Handle(request);
    }
    if (rule) {
        for (const auto& header : rule->mHeaders) reply.mHeaders.push_back(header);
    }
    // Has to come before the body is moved into the Trickle, or the size would be lost. It is the
    // full size, even if a stall will cut the transfer short.
    Record(request, std::to_string(reply.mStatus), applied, reply.mBody.size());

    MHD_Response* response = nullptr;
    if (rule && rule->Trickles()) {
        auto* trickle = new Trickle{this, std::move(reply.mBody), rule->mChunkBytes, rule->mChunkDelayMs,
                                    rule->mStallAfter};
        // The block is the buffer size the library offers ReadTrickle as max. It equals the chunk
        // if one is set, and is 32768 bytes otherwise.
        const size_t block = trickle->mChunkBytes > 0 ? trickle->mChunkBytes : 32 * 1024;
        response = MHD_create_response_from_callback(trickle->mBody.size(), block, &ReadTrickle, trickle,
                                                     &FreeTrickle);
        // The library calls FreeTrickle only for a response that exists, so a failed creation has
        // to be cleaned up here.
        if (!response) delete trickle;
    } else {
        // The library may send after this method returns and reply is gone, so it must take its
        // own copy.
        response =
            MHD_create_response_from_buffer(reply.mBody.size(), reply.mBody.data(), MHD_RESPMEM_MUST_COPY);
    }
    if (!response) return 0;
    if (!reply.mContentType.empty())
        MHD_add_response_header(response, "Content-Type", reply.mContentType.c_str());
    for (const auto& [name, value] : reply.mHeaders)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(reply.mStatus), response);
    // Queueing takes its own reference, so this one is released whether or not queueing worked.
    // The response, and a Trickle with it, goes when the last reference does.
    MHD_destroy_response(response);
    return queued == MHD_YES ? 1 : 0;
}

}  // namespace kelv::devserver
