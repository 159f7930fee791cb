#pragma once
// The libcurl transport: one multi handle driven by a worker thread. Start and Cancel post to the
// worker and return at once; finished transfers wait in an outbox until the client's pump takes them.
//
// Time-outs are told apart exactly: curl enforces the connect time-out (its connect phase ends when
// the TCP and TLS handshakes are done, so any curl time-out is a connect time-out), and the worker
// enforces the response time-out itself, counted from the moment the connection stood. For a
// download the same length is a no-progress limit, renewed by every byte that arrives.

#include <memory>
#include <thread>
#include <vector>

#include "platform/net/HttpClient.h"
#include "platform/net/HttpTransport.h"

namespace kelv {

class CurlHttpTransport : public HttpTransport {
public:
    explicit CurlHttpTransport(const HttpClientOptions& options);
    // Stops the worker; every transfer still running is dropped without a completion.
    ~CurlHttpTransport() override;

    void Start(HttpRequestId id, const HttpRequest& request, const HttpTransferLimits& limits) override;
    void Cancel(HttpRequestId id) override;
    void TakeCompleted(std::vector<HttpCompletion>& out) override;

    struct Job;  // one transfer; defined and used only inside the transport's source

private:
    struct Shared;

    void Run();

    std::shared_ptr<Shared> mShared;
    std::thread mWorker;
};

}  // namespace kelv
