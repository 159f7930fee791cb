/*
 * Turns calls for login, logout, profiles, configurations, assets and usage actions into HTTP
 * requests to the API address, and hands the mapped replies back to the callers' callbacks. A
 * sender puts the callback, the user data and any request values into a record, tags that record
 * onto the request and gives it to the HTTP client. The static reply handler takes the record out
 * again, maps the exchange to a status and an error text, and calls the caller. Awake creates the
 * client, Update pumps it and OnDestroy drops it, so requests can go out only between the first
 * and the last.
 */
#include "server/CommunicationManager.h"

#include "core/AppEnvironment.h"
#include "core/ApplicationConstants.h"
#include "core/CommunicationConstants.h"
#include "core/URIManager.h"
#include "core/VString.h"
#include "platform/log/Log.h"
#include "platform/net/Reachability.h"
#include "platform/net/Url.h"
#include "platform/storage/Settings.h"
#include "server/CommunicationPackagesJSON.h"
#include "server/UserState.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <utility>

namespace kelv {

namespace {

using CC = CommunicationConstants;
using CP = CommunicationPackages;
using Status = CommunicationManager::CommunicationStatus;

// Guards gTransportFactory, which is process-wide so that a factory can be set before a manager
// exists.
std::mutex gTransportFactoryMutex;
CommunicationManager::TransportFactory gTransportFactory;

// Status and text are set together here so that a mapping cannot change one and leave the other
// from an earlier step.
void Set(Status& status, std::string& text, Status value, std::string_view valueText) {
    status = value;
    text = valueText;
}

// Step 3 of both mappings: an exchange that ended without a reply.
// The error codes both reply mappings share.
void MapErrorStatusCode(long code, Status& status, std::string& text) {
    // Codes with their own meaning in just one mapping (303 in the general one, 400 in the JSON
    // one) are handled by that mapping before it comes here. In the other mapping they land in the
    // default case: a 400 to a logout becomes UnknownResponseCode, while a 400 to a profile
    // request becomes BadRequest.
    switch (code) {
        case 401: Set(status, text, Status::NotLoggedIn, CC::NotLoggedInError); break;
        case 403: Set(status, text, Status::Forbidden, CC::NotAllowedError); break;
        case 404: Set(status, text, Status::ResourceNotFound, CC::ResourceNotFoundError); break;
        case 500: Set(status, text, Status::UnableToProcessServerResponse, CC::ServerUnavailableError); break;
        default: Set(status, text, Status::UnknownResponseCode, CC::UnknownResponseCodeError); break;
    }
}

// Handles an exchange that brought no HTTP reply, so there is no status code to look at and the
// transfer state decides. Both mappings call it before they read mStatusCode.
void MapMissingReply(const HttpResult* response, Status& status, std::string& text) {
    // A null response counts as a plain transfer error and ends in the default case, as does a
    // state that has no case of its own.
    switch (response ? response->mState : HttpRequestState::Error) {
        case HttpRequestState::Aborted:
            Set(status, text, Status::AbortedCommunication, CC::CommunicationAbortedByUserError);
            break;
        case HttpRequestState::ConnectionTimedOut:
            Set(status, text, Status::ConnectionTimedOut, CC::ServerConnectionTimedOutError);
            break;
        case HttpRequestState::ResponseTimedOut:
            Set(status, text, Status::ServerReponseTimedOut, CC::ServerResponseTimedOutError);
            break;
        default:
            Set(status, text, Status::UnknownError, CC::ServerUnavailableError);
            break;
    }
}

// An exact match on both parts: a subdomain of an allowed host, or the same host on another port,
// does not match. The scheme is not compared, so callers must check for https themselves.
bool SameHostAndPort(const UrlParts& a, const UrlParts& b) {
    return a.mHost == b.mHost && a.mPort == b.mPort;
}

// A configured token host ("host", "host:port", "[::1]:port") as an https address's parts.
bool ParseTokenHost(std::string_view hostAndPort, UrlParts& parts) {
    // Sending the entry through the same parser as the target address gives host and port in the
    // same form on both sides, so SameHostAndPort can compare them directly.
    return ParseUrl("https://" + std::string(hostAndPort) + "/", parts);
}

// An empty prefix switches the body log off. The login handler relies on this: its reply body
// carries the authentication token, which is registered for masking only after the body has been
// read, later than this call.
void LogBody(std::string_view prefix, const HttpResult& response) {
    if (prefix.empty() || !response.HasReply() || VString::IsBlank(response.mBody)) return;
    // The body goes in as an argument and not as part of the pattern, because the braces of a JSON
    // text would otherwise be taken for placeholders.
    Log::Info(Format(std::string(prefix) + ": [{0}]", response.mBody));
}

// Last step of both reply paths. The second and third callback arguments are fixed to an empty
// string and true; the outcome is in the status and the error text.
template <class Callback, class Response>
void CallUser(const Callback& callback, Status status, const std::string& errorText, const Response& reply,
              const std::any& userData, std::string_view errorPattern, LogLevel errorLevel) {
    // A caller may leave the callback out when it does not care about the answer.
    if (!callback) return;
    // The callback is the caller's code and runs inside the HTTP client's handler call. Catching
    // here keeps an exception from unwinding into the client; it is logged at the level the
    // handler chose.
    try {
        callback(status, std::string(), true, errorText, reply, userData);
    } catch (const std::exception& e) {
        Log::Write(errorLevel, Format(errorPattern, e.what()));
    } catch (...) {
        // Covers thrown values that do not derive from std::exception and so have no message to
        // log.
        Log::Write(errorLevel, Format(errorPattern, "unknown exception"));
    }
}

// The common path of the JSON replies: the body log, the record check, the request's values,
// the mapping, the reading of the reply and the caller's callback.
template <class Record, class Response, class Fill, class Read>
void HandleJSONReply(const HttpRequest& request, const HttpResult& response, std::string_view bodyLogPrefix,
                     std::string_view errorPattern, LogLevel errorLevel, Fill fill, Read read) {
    // Runs before the record check, so a body is logged even when the request turns out to carry
    // no matching record.
    LogBody(bodyLogPrefix, response);
    // The pointer form of any_cast gives null on a type mismatch instead of throwing. The type
    // must be exactly the shared_ptr that Tag stored, so a handler's Record has to be the one its
    // sender created.
    const auto* held = std::any_cast<std::shared_ptr<Record>>(&request.mTag);
    // Without the record there is no callback to call, so the reply is dropped and the caller
    // hears nothing.
    if (!held || !*held) return;
    const Record& record = **held;

    Response reply;
    // Filled before the mapping so that the caller gets the request's values back on failure too,
    // and can tell which request failed.
    fill(record, reply);
    Status status = Status::NotInitialized;
    std::string errorText;
    std::optional<ReplyDictionary> dictionary;
    // True comes only with a parsed dictionary, so it can be dereferenced without another check.
    // On false, read is skipped and the reply keeps just what fill put there.
    if (CommunicationManager::PreProcessJSONResponse(&request, &response, status, errorText, dictionary)) {
        read(*dictionary, reply);
    }
    // Reached on success and failure alike, so a caller whose record was found gets one answer per
    // reply.
    CallUser(record.mUserCallback, status, errorText, reply, record.mUserData, errorPattern, errorLevel);
}

// Path for requests where just acceptance matters: the body is neither logged nor parsed. The
// response type needs no more than an mSuccessful flag, and one handler differs from another only
// by its types and error pattern.
template <class Record, class Response>
void HandleGeneralReply(const HttpRequest& request, const HttpResult& response,
                        std::string_view errorPattern) {
    const auto* held = std::any_cast<std::shared_ptr<Record>>(&request.mTag);
    if (!held || !*held) return;
    const Record& record = **held;

    Response reply;
    Status status = Status::NotInitialized;
    std::string errorText;
    // The returned flag can be ignored, since it is true exactly when the status is Success, and
    // the status is tested next.
    CommunicationManager::PreProcessGeneralResponse(&request, &response, status, errorText);
    reply.mSuccessful = status == Status::Success;
    CallUser(record.mUserCallback, status, errorText, reply, record.mUserData, errorPattern, LogLevel::Error);
}

// Hangs the caller's context on the request, so that a plain function pointer can serve as reply
// handler. The record is held by shared_ptr because std::any accepts only copyable contents, and
// it lives at least as long as the request. The reference is returned so that the senders can tag
// and move in one expression.
template <class Record>
HttpRequest& Tag(HttpRequest& request, std::shared_ptr<Record> record) {
    request.mTag = std::move(record);
    return request;
}

}  // namespace

// ============================================================================================
// [SECTION] Set-up
// ============================================================================================

void CommunicationManager::ProcessingLoginRequest::Reset() {
    // The characters are overwritten before the clear, because clear only sets the length to zero
    // and would leave the old text in the buffer.
    std::fill(mUserPassword.begin(), mUserPassword.end(), '\0');
    mUserPassword.clear();
    mUsername.clear();
    // Dropping the callback and the user data also releases whatever objects they captured or own.
    mUserCallback = nullptr;
    mUserData.reset();
}

// Without settings the client's own default options stay in force, so start-up does not depend on
// a settings object being there.
HttpClientOptions CommunicationManager::ClientOptionsFromSettings(const storage::Settings* settings) {
    HttpClientOptions options;
    if (!settings) return options;
    auto toMilliseconds = [](double seconds) {
        // Adding 0.5 before the cast rounds to the nearest millisecond, since the cast itself cuts
        // off: 1.2346 seconds gives 1234.6, then 1235.1, then 1235 milliseconds, where the plain
        // cast would give 1234. This holds for values of zero and above.
        return std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0 + 0.5));
    };
    options.mConnectTimeout = toMilliseconds(settings->mConnectTimeoutSeconds);
    options.mResponseTimeout = toMilliseconds(settings->mResponseTimeoutSeconds);
    options.mCaFile = settings->mCaFile;
    return options;
}

// Takes effect at the next Awake. A client that already exists keeps the transport it was built
// with.
void CommunicationManager::SetTransportFactory(TransportFactory factory) {
    std::lock_guard lock(gTransportFactoryMutex);
    gTransportFactory = std::move(factory);
}

void CommunicationManager::Awake() {
    const auto settings = AppEnvironment::GetSettings();
    const HttpClientOptions options = ClientOptionsFromSettings(settings.get());
    TransportFactory factory;
    {
        // The factory is copied under the lock and called after it is released. The mutex is not
        // recursive, so a factory that called SetTransportFactory while it was held would
        // deadlock.
        std::lock_guard lock(gTransportFactoryMutex);
        factory = gTransportFactory;
    }
    // No factory, or a factory that returns null, leads to the client's built-in transport, so a
    // client exists after this either way.
    std::unique_ptr<HttpTransport> transport = factory ? factory(options) : nullptr;
    mHttpClient = transport ? std::make_unique<HttpClient>(options, std::move(transport))
                            : std::make_unique<HttpClient>(options);
}

void CommunicationManager::Update() {
    // The client is null before Awake and after OnDestroy, and an Update at such a time does
    // nothing.
    if (mHttpClient) mHttpClient->Pump();
}

// Once the client is gone, Send returns 0 for later requests. Code that waits for an answer must
// therefore not count on one during shutdown.
void CommunicationManager::OnDestroy() {
    // Transfers still in flight are stopped; their handlers are never called.
    mHttpClient.reset();
}

// ============================================================================================
// [SECTION] Addresses, the token and the session
// ============================================================================================

bool CommunicationManager::IsTokenAllowedFor(std::string_view url) {
    UrlParts target;
    // An address that does not parse, or that uses plain http, is refused before a host is
    // compared, so the token does not travel unencrypted even to a listed host.
    if (!ParseUrl(url, target) || target.mScheme != "https") return false;
    const auto settings = AppEnvironment::GetSettings();
    // A configured list replaces the API host and does not add to it: once the list has an entry,
    // the API's own host must be listed too or its requests go without the token.
    if (settings && !settings->mTokenHosts.empty()) {
        return std::any_of(settings->mTokenHosts.begin(), settings->mTokenHosts.end(),
                           [&](const std::string& host) {
                               // An entry that does not parse simply matches nothing. If no entry
                               // matches, the answer is false, with no fallback to the API host.
                               UrlParts allowed;
                               return ParseTokenHost(host, allowed) && SameHostAndPort(allowed, target);
                           });
    }
    // With no list, the host and port of the API address are the only ones that may get the token,
    // and only if that address is itself https.
    UrlParts api;
    return ParseUrl(URIManager::GetAPIURL(), api) && api.mScheme == "https" && SameHostAndPort(api, target);
}

// Gives the current session's token, or nothing when there is no user state, the user works
// offline, no session exists or the token is blank. Senders that use it stop on an empty result
// before they create a record, so in that case the caller's callback is not run.
std::optional<std::string> CommunicationManager::SessionToken() {
    UserState* userState = UserState::Instance();
    if (!userState || !userState->IsWorkingOnline()) return std::nullopt;
    const UserState::SessionPtr& session = userState->GetCurrentSession();
    if (!session) return std::nullopt;
    // A reference into the session; the return below copies it, so the caller's value stays valid
    // if the session changes afterwards.
    const std::string& token = session->GetAuthenticationToken();
    if (VString::IsBlank(token)) return std::nullopt;
    return token;
}

// The separating slash is added here, so a path is passed without a leading one. A query may be
// part of the path, as in the asset search; it has to be percent-encoded already.
std::string CommunicationManager::ApiAddress(std::string_view path) {
    std::string address = URIManager::GetAPIURL();
    address += '/';
    address += path;
    return address;
}

// Builds what the requests have in common; senders with a body add it afterwards. A null token
// means the request needs none, as for login, and gives neither header nor warning.
HttpRequest CommunicationManager::MakeRequest(HttpMethod method, std::string url, const std::string* token) {
    HttpRequest request;
    request.mMethod = method;
    request.mHeaders.push_back({"Content-Type", "application/json"});
    if (token) {
        // A token that may not go to this address does not stop the request. It goes out without
        // the header, so the outcome then depends on how the server answers an unauthenticated
        // call.
        if (IsTokenAllowedFor(url)) {
            // Registered before the token enters the request, so that log lines written from here
            // on can have it masked.
            Log::RegisterSecret(*token);
            request.mHeaders.push_back({std::string(CC::HeaderAuthenticationTokenName), *token});
        } else {
            Log::Warning(
                "CommunicationManager: the server address is not a token host; the request goes without the "
                "token");
        }
    }
    // Moved only at this point, because the token check above still reads the address.
    request.mUrl = std::move(url);
    request.mKind = HttpTransferKind::Reply;
    return request;
}

// Guards identifiers that become a path segment. An empty one would leave the address ending in a
// slash, naming the whole collection instead of one entry.
bool CommunicationManager::IsUsableIdentifier(std::string_view identifier) {
    // "." and ".." survive percent-encoding and would climb the path once normalised.
    return !VString::IsBlank(identifier) && identifier != "." && identifier != "..";
}

// Single way out to the HTTP client. An identifier of 0 means nothing was sent and the handler
// will not run; the senders that return HttpRequestId pass this on and use the same 0 for their
// own refusals.
HttpRequestId CommunicationManager::Send(HttpRequest request,
                                         void (*handler)(const HttpRequest&, const HttpResult&)) {
    if (!mHttpClient) return 0;
    return mHttpClient->Send(std::move(request), handler);
}

// ============================================================================================
// [SECTION] Requests
// ============================================================================================

bool CommunicationManager::SendLoginRequest(std::string_view username, std::string_view password,
                                            LoginResponseCallback userCallback, UserData userData) {
    // Blank input such as three spaces is sent as an empty string and not refused here, which
    // leaves the decision to the server.
    const std::string_view sentUsername = VString::IsBlank(username) ? std::string_view() : username;
    const std::string_view sentPassword = VString::IsBlank(password) ? std::string_view() : password;
    // Done before the password is copied into the record and the body, so that masking is in place
    // before further code handles it.
    Log::RegisterSecret(sentPassword);

    auto record = std::make_shared<ProcessingLoginRequest>();
    // The record takes its own copies, because the views point into the caller's strings and the
    // reply arrives after this call has returned.
    record->mUsername = sentUsername;
    record->mUserPassword = sentPassword;
    record->mUserCallback = std::move(userCallback);
    record->mUserData = std::move(userData);

    // No token is passed, since this is the request that obtains one.
    HttpRequest request = MakeRequest(HttpMethod::Post, ApiAddress(CC::APIAuthenticate), nullptr);
    request.mBody = CommunicationPackagesJSON::LoginRequestBody(sentUsername, sentPassword);
    Send(std::move(Tag(request, std::move(record))), &LoginRequestCallback);
    // Login needs no session, so there is no refusal to report here, unlike in the senders that
    // start from SessionToken.
    return true;
}

// Needs the token of the session it ends, so it has to be called while that session is still
// current. Afterwards SessionToken finds nothing and the result is 0.
HttpRequestId CommunicationManager::SendLogoutNotification(LogoutResponseCallback userCallback,
                                                           UserData userData) {
    const std::optional<std::string> token = SessionToken();
    if (!token) return 0;
    auto record = std::make_shared<ProcessingLogoutNotification>();
    record->mUserCallback = std::move(userCallback);
    record->mUserData = std::move(userData);
    HttpRequest request = MakeRequest(HttpMethod::Post, ApiAddress(CC::APILogout), &*token);
    return Send(std::move(Tag(request, std::move(record))), &LogoutNotificationCallback);
}

// Uses the token it is given and does not look at UserState, so it works without a current
// session. SendUserMeRequestUsingUserState sends the same request with the session's token.
bool CommunicationManager::SendUserMeRequest(std::string_view authenticationToken,
                                             UserMeResponseCallback userCallback, UserData userData) {
    // A named string is needed because MakeRequest takes a pointer to std::string, which a view
    // cannot supply.
    const std::string token(authenticationToken);
    auto record = std::make_shared<ProcessingUserMeRequest>();
    record->mUserCallback = std::move(userCallback);
    record->mUserData = std::move(userData);
    HttpRequest request = MakeRequest(HttpMethod::Get, ApiAddress(CC::APIUsersMe), &token);
    Send(std::move(Tag(request, std::move(record))), &UserMeRequestCallback);
    return true;
}

bool CommunicationManager::SendUserMeRequestUsingUserState(UserMeResponseCallback userCallback,
                                                           UserData userData) {
    const std::optional<std::string> token = SessionToken();
    // False tells the caller that nothing was sent and that its callback will not run.
    if (!token) return false;
    auto record = std::make_shared<ProcessingUserMeRequest>();
    record->mUserCallback = std::move(userCallback);
    record->mUserData = std::move(userData);
    HttpRequest request = MakeRequest(HttpMethod::Get, ApiAddress(CC::APIUsersMe), &*token);
    Send(std::move(Tag(request, std::move(record))), &UserMeRequestCallback);
    return true;
}

bool CommunicationManager::SendUserProfileRequestUsingUserState(std::string_view userID,
                                                                UserProfileResponseCallback userCallback,
                                                                UserData userData) {
    // Checked before the token, so an unusable identifier is refused whether or not a session
    // exists.
    if (!IsUsableIdentifier(userID)) return false;
    const std::optional<std::string> token = SessionToken();
    if (!token) return false;
    auto record = std::make_shared<ProcessingUserProfileRequest>();
    // Kept so that the handler can put the identifier into the reply even when the server's answer
    // is an error.
    record->mUserID = userID;
    record->mUserCallback = std::move(userCallback);
    record->mUserData = std::move(userData);
    // Encoding keeps the identifier within one path segment: "a/b" becomes "a%2Fb" and cannot
    // address a deeper resource.
    const std::string path = std::string(CC::APIUsers) + "/" + PercentEncode(userID);
    HttpRequest request = MakeRequest(HttpMethod::Get, ApiAddress(path), &*token);
    Send(std::move(Tag(request, std::move(record))), &UserProfileRequestCallback);
    return true;
}

// Follows the same steps as the user profile request; the identifier goes into the record as well
// as the address, so TeamsProfileRequestCallback can return it with a failure.
bool CommunicationManager::SendTeamProfileRequestUsingUserState(std::string_view teamProfileID,
                                                                TeamProfileResponseCallback userCallback,
                                                                UserData userData) {
    const std::optional<std::string> token = SessionToken();
    // Both conditions lead to the same false, so the caller cannot tell a missing session from an
    // unusable identifier.
    if (!token || !IsUsableIdentifier(teamProfileID)) return false;
    auto record = std::make_shared<ProcessingTeamRequest>();
    record->mTeamID = teamProfileID;
    record->mUserCallback = std::move(userCallback);
    record->mUserData = std::move(userData);
    const std::string path = std::string(CC::APITeams) + "/" + PercentEncode(teamProfileID);
    HttpRequest request = MakeRequest(HttpMethod::Get, ApiAddress(path), &*token);
    Send(std::move(Tag(request, std::move(record))), &TeamsProfileRequestCallback);
    return true;
}

// Same refusal rules as the team request. The record type must stay the one that
// PracticePlanProfileRequestCallback names, or the reply is dropped.
bool CommunicationManager::SendPracticePlanRequestUsingUserState(
    std::string_view practicePlanID, PracticePlanProfileResponseCallback userCallback, UserData userData) {
    const std::optional<std::string> token = SessionToken();
    if (!token || !IsUsableIdentifier(practicePlanID)) return false;
    auto record = std::make_shared<ProcessingPracticePlanRequest>();
    record->mID = practicePlanID;
    record->mUserCallback = std::move(userCallback);
    record->mUserData = std::move(userData);
    const std::string path = std::string(CC::APIPracticePlans) + "/" + PercentEncode(practicePlanID);
    HttpRequest request = MakeRequest(HttpMethod::Get, ApiAddress(path), &*token);
    Send(std::move(Tag(request, std::move(record))), &PracticePlanProfileRequestCallback);
    return true;
}

// The identifier is required here as well; there is no request for a default configuration without
// one.
bool CommunicationManager::SendConfigurationRequestUsingUserState(std::string_view configurationID,
                                                                  ConfigurationResponseCallback userCallback,
                                                                  UserData userData) {
    if (!IsUsableIdentifier(configurationID)) return false;
    const std::optional<std::string> token = SessionToken();
    if (!token) return false;
    auto record = std::make_shared<ProcessingConfigurationRequest>();
    record->mConfigurationID = configurationID;
    record->mUserCallback = std::move(userCallback);
    record->mUserData = std::move(userData);
    const std::string path = std::string(CC::APIConfiguration) + "/" + PercentEncode(configurationID);
    HttpRequest request = MakeRequest(HttpMethod::Get, ApiAddress(path), &*token);
    Send(std::move(Tag(request, std::move(record))), &ConfigurationRequestCallback);
    return true;
}

// Asks for the asset's description: the address is the asset's own with APIInfo as a further
// segment. It shares its record type and reply handler with the location request, so both answers
// are read into the same reply type.
HttpRequestId CommunicationManager::SendAssetInformationRequestUsingUserState(
    std::string_view assetID, AssetResponseCallback userCallback, UserData userData) {
    if (!IsUsableIdentifier(assetID)) return 0;
    const std::optional<std::string> token = SessionToken();
    if (!token) return 0;
    auto record = std::make_shared<ProcessingAssetRequest>();
    record->mAssetID = assetID;
    record->mUserCallback = std::move(userCallback);
    record->mUserData = std::move(userData);
    // Only the identifier is encoded. The slashes around it are separators and must stay as they
    // are.
    const std::string path =
        std::string(CC::APIAssets) + "/" + PercentEncode(assetID) + "/" + std::string(CC::APIInfo);
    HttpRequest request = MakeRequest(HttpMethod::Get, ApiAddress(path), &*token);
    return Send(std::move(Tag(request, std::move(record))), &AssetRequestCallback);
}

// Differs from the information request in two points: the address stops at the identifier, and the
// identifier is sent in the body too.
HttpRequestId CommunicationManager::SendAssetLocationRequestUsingUserState(std::string_view assetID,
                                                                           AssetResponseCallback userCallback,
                                                                           UserData userData) {
    if (!IsUsableIdentifier(assetID)) return 0;
    const std::optional<std::string> token = SessionToken();
    if (!token) return 0;
    auto record = std::make_shared<ProcessingAssetRequest>();
    record->mAssetID = assetID;
    record->mUserCallback = std::move(userCallback);
    record->mUserData = std::move(userData);
    const std::string path = std::string(CC::APIAssets) + "/" + PercentEncode(assetID);
    HttpRequest request = MakeRequest(HttpMethod::Get, ApiAddress(path), &*token);
    // This is a GET that carries a body, so the transport in use has to send bodies for GET as
    // well.
    request.mBody = CommunicationPackagesJSON::AssetLocationRequestBody(assetID);
    return Send(std::move(Tag(request, std::move(record))), &AssetRequestCallback);
}

HttpRequestId CommunicationManager::SendAssetSearchRequestUsingUserState(
    std::string_view searchString, AssetSearchResponseCallback userCallback, UserData userData) {
    // Only blank text is refused. The text goes into the query and not the path, so "." and ".."
    // are ordinary search terms here and IsUsableIdentifier is not needed.
    if (VString::IsBlank(searchString)) return 0;
    const std::optional<std::string> token = SessionToken();
    if (!token) return 0;
    auto record = std::make_shared<ProcessingAssetSearchRequest>();
    record->mSearchString = searchString;
    record->mUserCallback = std::move(userCallback);
    record->mUserData = std::move(userData);
    // Without the encoding, a search for "a&b" would end the name value at "a" and start a second
    // parameter; encoded it is sent as "a%26b".
    const std::string path = std::string(CC::APIAssets) + "?name=" + PercentEncode(searchString);
    HttpRequest request = MakeRequest(HttpMethod::Get, ApiAddress(path), &*token);
    return Send(std::move(Tag(request, std::move(record))), &AssetSearchRequestCallback);
}

// Posts one usage action. The result 0 covers a null request, a missing session and a missing
// client, and in none of these cases does an answer follow, so the caller must keep the action
// itself.
HttpRequestId CommunicationManager::SendActionNotification(const CP::ActionRequest* actionRequest,
                                                           ActionResponseCallback userCallback,
                                                           UserData userData) {
    if (!actionRequest) return 0;
    const std::optional<std::string> token = SessionToken();
    if (!token) return 0;
    auto record = std::make_shared<ProcessingActionRequest>();
    // Copied, so the caller may change or free its request as soon as this returns. The body below
    // is built from the same values.
    record->mActionRequest = *actionRequest;
    record->mUserCallback = std::move(userCallback);
    record->mUserData = std::move(userData);
    HttpRequest request = MakeRequest(HttpMethod::Post, ApiAddress(CC::APIActions), &*token);
    request.mBody = CommunicationPackagesJSON::ActionRequestBody(*actionRequest);
    return Send(std::move(Tag(request, std::move(record))), &ActionRequestCallback);
}

// ============================================================================================
// [SECTION] Other operations
// ============================================================================================

bool CommunicationManager::IsInternetAvailable() const {
    // Tests the host the application really talks to, since a working network does not mean that
    // this server can be reached. Only if the API address does not parse does it fall back to
    // asking about the network in general.
    UrlParts api;
    if (!ParseUrl(URIManager::GetAPIURL(), api)) return Reachability::IsNetworkReachable();
    return Reachability::IsHostReachable(api.mHost);
}

// Looks the type name up in a fixed table; a new asset type needs a row here, or its files get the
// unknown extension.
std::string CommunicationManager::GetAssetExtensionFromFormat(std::string_view formatString) {
    using AC = ApplicationConstants;
    struct Row {
        std::string_view mType;
        std::string_view mExtension;
    };
    static constexpr Row kRows[] = {
        {CC::AudioAssetTypeName, AC::AudioAssetTypeExtension},
        {CC::DocumentAssetTypeName, AC::DocumentAssetTypeExtension},
        {CC::GameAssetTypeName, AC::GameAssetTypeExtension},
        {CC::GameConfigurationAssetTypeName, AC::GameConfigurationAssetTypeExtension},
        {CC::ImageAssetTypeName, AC::ImageAssetTypeExtension},
        {CC::PlaybookModelAssetTypeName, AC::PlaybookModelAssetTypeExtension},
        {CC::PlaybookAssetTypeName, AC::PlaybookAssetTypeExtension},
        {CC::TechniqueAssetTypeName, AC::TechniqueAssetTypeExtension},
    };
    for (const Row& row : kRows) {
        // The comparison is exact, so a different letter case or a surrounding space counts as no
        // match.
        if (row.mType == formatString) return std::string(row.mExtension);
    }
    return std::string(AC::UnknownAssetTypeExtension);
}

// ============================================================================================
// [SECTION] Reply mapping
// ============================================================================================

bool CommunicationManager::PreProcessGeneralResponse(const HttpRequest* request, const HttpResult* response,
                                                     CommunicationStatus& communicationStatus,
                                                     std::string& communicationErrorString) {
    // The outputs are reset first, so that a status or text left in the caller's variables from an
    // earlier reply cannot show through.
    communicationStatus = Status::NotInitialized;
    communicationErrorString.clear();
    // The checks run from the outside in: first the request, then whether a reply came at all, and
    // only then the status code, which has no meaning without a reply.
    if (!request) {
        Set(communicationStatus, communicationErrorString, Status::InvalidProcessingParameter,
            CC::InvalidProcessingParameterError);
        return false;
    }
    if (!response || !response->HasReply()) {
        MapMissingReply(response, communicationStatus, communicationErrorString);
        return false;
    }
    const long code = response->mStatusCode;
    switch (code) {
        // Only 200 is a success here. Another 2xx code such as 204 falls to the shared mapping and
        // ends as UnknownResponseCode, unlike in PreProcessJSONResponse.
        case 200:
            communicationStatus = Status::Success;
            return true;
        case 303:
            Set(communicationStatus, communicationErrorString, Status::SeeOther, CC::SeeOtherError);
            break;
        default:
            MapErrorStatusCode(code, communicationStatus, communicationErrorString);
            break;
    }
    return false;
}

// Like PreProcessGeneralResponse, but success also requires a body that parses. The dictionary is
// set exactly when the result is true.
bool CommunicationManager::PreProcessJSONResponse(const HttpRequest* request, const HttpResult* response,
                                                  CommunicationStatus& communicationStatus,
                                                  std::string& communicationErrorString,
                                                  std::optional<ReplyDictionary>& jsonResponseDictionary) {
    communicationStatus = Status::NotInitialized;
    communicationErrorString.clear();
    // Cleared with the other outputs, so that a failed reply cannot leave an earlier dictionary
    // behind.
    jsonResponseDictionary.reset();
    if (!request) {
        Set(communicationStatus, communicationErrorString, Status::InvalidProcessingParameter,
            CC::InvalidProcessingParameterError);
        return false;
    }
    if (!response || !response->HasReply()) {
        MapMissingReply(response, communicationStatus, communicationErrorString);
        return false;
    }
    const long code = response->mStatusCode;
    // Any 2xx code is accepted, and 304 too, but the body decides: a 200 whose text does not parse
    // becomes UnableToProcessServerResponse, not Success.
    if ((code >= 200 && code <= 299) || code == 304) {
        jsonResponseDictionary = ReplyDictionary::Parse(response->mBody);
        if (jsonResponseDictionary) {
            communicationStatus = Status::Success;
            return true;
        }
        Set(communicationStatus, communicationErrorString, Status::UnableToProcessServerResponse,
            CC::UnableToProcessServerResponseError);
        return false;
    }
    switch (code) {
        // BadRequest exists only in this mapping, while 303 has no case here and ends as
        // UnknownResponseCode.
        case 400:
            Set(communicationStatus, communicationErrorString, Status::BadRequest, CC::BadRequestError);
            break;
        default:
            MapErrorStatusCode(code, communicationStatus, communicationErrorString);
            break;
    }
    return false;
}

bool CommunicationManager::GetStringValueFromKey(const ReplyDictionary* responseDictionary,
                                                 std::string_view keyString, std::string& stringValue) {
    // Emptied before the null check, so that a missing dictionary does not leave the caller with
    // an old value.
    stringValue.clear();
    if (!responseDictionary) return false;
    return responseDictionary->GetString(keyString, stringValue);
}

bool CommunicationManager::GetListOfObjectDictionariesFromKey(const ReplyDictionary* responseDictionary,
                                                              std::string_view keyString,
                                                              std::vector<ReplyDictionary>& dictionaryList) {
    // Emptied first for the same reason as in GetStringValueFromKey: entries from an earlier call
    // must not mix with this result.
    dictionaryList.clear();
    if (!responseDictionary) return false;
    return responseDictionary->GetObjectList(keyString, dictionaryList);
}

// ============================================================================================
// [SECTION] Reply handlers
// ============================================================================================

void CommunicationManager::ActionRequestCallback(const HttpRequest& request, const HttpResult& response) {
    HandleGeneralReply<ProcessingActionRequest, CP::ActionResponse>(
        request, response, "CommunicationError.ActionRequestCallback: Callback error [{0}]");
}

// Takes the general path because a logout answer has no values to read; the status is all that
// reaches the caller.
void CommunicationManager::LogoutNotificationCallback(const HttpRequest& request,
                                                      const HttpResult& response) {
    HandleGeneralReply<ProcessingLogoutNotification, CP::LogoutResponse>(
        request, response, "CommunicationError.LogoutNotificationCallback: Callback error [{0}]");
}

// Serves both the information and the location request, which is why both senders must store a
// ProcessingAssetRequest.
void CommunicationManager::AssetRequestCallback(const HttpRequest& request, const HttpResult& response) {
    HandleJSONReply<ProcessingAssetRequest, CP::AssetResponse>(
        request, response, "CommunicationsManager.AssetRequestCallback",
        "CommunicationError.AssetRequestCallback: Callback error [{0}]", LogLevel::Error,
        [](const ProcessingAssetRequest& record, CP::AssetResponse& reply) {
            reply.mAssetID = record.mAssetID;
            // The response's own identifier starts as the requested one, so it is present even
            // when ReadAsset does not run.
            reply.mResponse.mID = record.mAssetID;
        },
        [](const ReplyDictionary& dictionary, CP::AssetResponse& reply) {
            CommunicationPackagesJSON::ReadAsset(dictionary, reply.mResponse);
        });
}

// An exception in the caller's callback is logged as a warning here, where the other handlers log
// an error.
void CommunicationManager::AssetSearchRequestCallback(const HttpRequest& request,
                                                      const HttpResult& response) {
    HandleJSONReply<ProcessingAssetSearchRequest, CP::AssetSearchResponse>(
        request, response, "CommunicationsManager.AssetSearchRequestCallback",
        "CommunicationError.AssetSearchRequestCallback: Callback error [{0}]", LogLevel::Warning,
        [](const ProcessingAssetSearchRequest& record, CP::AssetSearchResponse& reply) {
            reply.mSearchString = record.mSearchString;
        },
        [](const ReplyDictionary& dictionary, CP::AssetSearchResponse& reply) {
            CommunicationPackagesJSON::ReadAssetSearch(dictionary, reply.mResponse);
            // Cleared after reading, so that the search text is reported in one place, the outer
            // reply, which holds it as the caller gave it.
            reply.mResponse.mSearchString.clear();
        });
}

void CommunicationManager::ConfigurationRequestCallback(const HttpRequest& request,
                                                        const HttpResult& response) {
    HandleJSONReply<ProcessingConfigurationRequest, CP::ConfigurationResponse>(
        request, response, "CommunicationsManager.ConfigurationRequestCallback",
        "CommunicationError.ConfigurationRequestFinished: Callback error [{0}]", LogLevel::Error,
        [](const ProcessingConfigurationRequest& record, CP::ConfigurationResponse& reply) {
            // Stored beside mResponse and not in it, so reading the configuration cannot overwrite
            // the identifier that was asked for.
            reply.mRequestConfigurationID = record.mConfigurationID;
        },
        [](const ReplyDictionary& dictionary, CP::ConfigurationResponse& reply) {
            CommunicationPackagesJSON::ReadConfiguration(dictionary, reply.mResponse);
        });
}

void CommunicationManager::LoginRequestCallback(const HttpRequest& request, const HttpResult& response) {
    // The empty prefix keeps the login reply out of the body log, since it contains the token.
    HandleJSONReply<ProcessingLoginRequest, CP::AuthenticationResponse>(
        request, response, {}, "CommunicationError.LoginRequestCallback: Callback error [{0}]",
        LogLevel::Error,
        [](const ProcessingLoginRequest& record, CP::AuthenticationResponse& reply) {
            // The credentials go back with the reply, so the caller need not keep them while it
            // waits, and can match a late answer to the login it belongs to.
            reply.mRequestUsername = record.mUsername;
            reply.mRequestPassword = record.mUserPassword;
        },
        [](const ReplyDictionary& dictionary, CP::AuthenticationResponse& reply) {
            CommunicationPackagesJSON::ReadAuthentication(dictionary, reply.mResponse);
            // Masked from here on, before any caller could log it.
            Log::RegisterSecret(reply.mResponse.mAuthenticationToken);
            // The encoded form can differ from the plain one, for example "a%2Fb" for "a/b", and
            // masking the plain text would not match it inside an address.
            Log::RegisterSecret(PercentEncode(reply.mResponse.mAuthenticationToken));
        });
}

void CommunicationManager::PracticePlanProfileRequestCallback(const HttpRequest& request,
                                                              const HttpResult& response) {
    HandleJSONReply<ProcessingPracticePlanRequest, CP::PracticePlanProfileResponse>(
        request, response, "CommunicationsManager.PracticePlanProfileRequestCallback",
        "CommunicationError.PracticePlanProfileRequestFinished: Callback error [{0}]", LogLevel::Error,
        [](const ProcessingPracticePlanRequest& record, CP::PracticePlanProfileResponse& reply) {
            // Set before the reply is read, so a failed request still names the practice plan it
            // was for.
            reply.mResponse.mID = record.mID;
        },
        [](const ReplyDictionary& dictionary, CP::PracticePlanProfileResponse& reply) {
            CommunicationPackagesJSON::ReadPracticePlanProfile(dictionary, reply.mResponse);
        });
}

void CommunicationManager::TeamsProfileRequestCallback(const HttpRequest& request,
                                                       const HttpResult& response) {
    HandleJSONReply<ProcessingTeamRequest, CP::TeamProfileResponse>(
        request, response, "CommunicationsManager.TeamsProfileRequestCallback",
        "CommunicationError.OnTeamProfileRequestFinished: Callback error [{0}]", LogLevel::Error,
        [](const ProcessingTeamRequest& record, CP::TeamProfileResponse& reply) {
            // Gives the caller the requested team even when the request ends in an error and
            // ReadTeamProfile is skipped.
            reply.mResponse.mTeamID = record.mTeamID;
        },
        [](const ReplyDictionary& dictionary, CP::TeamProfileResponse& reply) {
            CommunicationPackagesJSON::ReadTeamProfile(dictionary, reply.mResponse);
        });
}

void CommunicationManager::UserMeRequestCallback(const HttpRequest& request, const HttpResult& response) {
    // The empty prefix leaves the user's own data out of the log, as for login.
    HandleJSONReply<ProcessingUserMeRequest, CP::UserMeResponse>(
        request, response, {}, "CommunicationError.UserMeRequestCallback: Callback error [{0}]",
        LogLevel::Error, [](const ProcessingUserMeRequest&, CP::UserMeResponse&) {},
        [](const ReplyDictionary& dictionary, CP::UserMeResponse& reply) {
            CommunicationPackagesJSON::ReadUserMe(dictionary, reply.mResponse);
        });
}

void CommunicationManager::UserProfileRequestCallback(const HttpRequest& request,
                                                      const HttpResult& response) {
    HandleJSONReply<ProcessingUserProfileRequest, CP::UserProfileResponse>(
        request, response, "CommunicationsManager.UserProfileRequestFinished",
        "CommunicationError.UserProfileRequestCallback: Callback error [{0}]", LogLevel::Error,
        [](const ProcessingUserProfileRequest& record, CP::UserProfileResponse& reply) {
            // As in the team and practice plan handlers, the requested identifier is in place
            // before the mapping decides whether the body is read.
            reply.mResponse.mUserID = record.mUserID;
        },
        [](const ReplyDictionary& dictionary, CP::UserProfileResponse& reply) {
            CommunicationPackagesJSON::ReadUserProfile(dictionary, reply.mResponse);
        });
}

}  // namespace kelv
