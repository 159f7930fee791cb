#pragma once
// The maker's server interface as the app speaks it, answered from the fixture data: sign-in with
// tokens, the user, team, practice-plan and configuration replies, asset location, information and
// search, usage actions, sign-out, and the asset files themselves. Every request but the sign-in needs
// a token the sign-in issued ("Authorization", whole value); a missing or unknown one gets 401.
//
// Handle() is called from many connection threads at once; the fixture data is read only and the
// token table has its own lock.

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tools/devserver/FixtureStore.h"

namespace kelv::devserver {

struct DevRequest {
    std::string mMethod;
    std::string mPath;                                          // as sent: still percent-encoded
    std::vector<std::pair<std::string, std::string>> mQuery;    // decoded
    std::vector<std::pair<std::string, std::string>> mHeaders;  // as sent
    std::string mBody;
    bool mBodyTooLarge = false;
    bool mQueryMalformed = false;

    const std::string* Header(std::string_view name) const;  // case ignored
    const std::string* Query(std::string_view name) const;
};

struct DevResponse {
    int mStatus = 200;
    std::string mContentType = "application/json";
    std::string mBody;
    std::vector<std::pair<std::string, std::string>> mHeaders;
};

// Percent-decoding of a path segment or query value ("+" is a space only in a query); false for a
// malformed escape.
bool PercentDecode(std::string_view text, bool plusIsSpace, std::string& out);

class ServerApi {
public:
    static constexpr std::string_view kApiBase = "/app/kelvapi";

    explicit ServerApi(const FixtureStore& store);

    // "https://127.0.0.1:PORT": where the asset locations point. Set once the port is known.
    void SetBaseUrl(std::string baseUrl);

    DevResponse Handle(const DevRequest& request);

    // The passwords of the fixture and every token issued so far, for masking.
    std::vector<std::string> Secrets() const;

private:
    DevResponse Api(const DevRequest& request, const std::vector<std::string>& segments);
    DevResponse File(const DevRequest& request, const std::vector<std::string>& segments);
    DevResponse Echo(const DevRequest& request) const;

    DevResponse Authenticate(const DevRequest& request);
    // The signed-in user of the request's token, or nullptr (the reply is then the 401).
    const FixtureUser* UserOf(const DevRequest& request) const;
    std::string LocationOf(const FixtureAsset& asset) const;
    std::string BaseUrl() const;

    const FixtureStore& mStore;
    mutable std::mutex mMutex;
    std::unordered_map<std::string, std::string> mTokens;  // token to user identifier
    std::vector<std::string> mIssued;
    std::string mBaseUrl;
};

// Masking for the log, the journal and the echo route: a value that may be a secret becomes "***".
std::string MaskHeaderValue(std::string_view name, std::string_view value);
std::string MaskQueryValue(std::string_view name, std::string_view value);
// A JSON object with "password" and "token" members masked; another text as it is when short and
// printable, else its length.
std::string MaskBody(std::string_view body);
// Replaces every occurrence of a known secret in the text.
std::string ScrubSecrets(std::string text, const std::vector<std::string>& secrets);

}  // namespace kelv::devserver
