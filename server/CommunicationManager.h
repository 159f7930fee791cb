#pragma once
// CommunicationManager: the app's client of the maker's server interface. One operation per server
// request: it builds the address from URIManager, sends a JSON request through the HTTP client, and
// later turns the reply into a CommunicationStatus, a user-facing text and a reply record, which it
// hands to the caller's callback with the caller's user data.
//
// [SECTION] Life and threads
// A single manager kept for the whole run. It holds no state between requests: what a reply needs
// travels with the HTTP request as its tag (a Processing... record), which lives exactly as long as
// the request. The manager owns the app's HTTP client and pumps it once per frame from its update,
// which runs before the other components (ExecutionOrder), so every reply handler and every caller
// callback runs on the main thread between two frames' updates. Nothing here throws to a caller.
//
// [SECTION] The token
// Every request but the sign-in carries "Authorization" with the whole raw token. The token is only
// ever sent to an "https://" address whose host (and port) is one of the configured token hosts
// (settings "tokenHosts"; by default the API host of the current environment); an address elsewhere
// is sent without it. Passwords and tokens never reach a log line: the token of every request and
// of every sign-in reply, and the password of every sign-in, are registered with the log's masking.

#include "core/InitializationStep.h"
#include "core/Singleton.h"
#include "core/VEnum.h"
#include "platform/net/HttpClient.h"
#include "server/CommunicationPackages.h"
#include "server/ReplyDictionary.h"

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelv {

namespace storage {
class Settings;
}

class CommunicationManager : public Singleton<CommunicationManager> {
public:
    // ========================================================================================
    // [SECTION] Types
    // ========================================================================================
    using CP = CommunicationPackages;
    // The caller's opaque object, handed back unchanged.
    using UserData = std::any;

    // The outcome of every exchange. NotInitialized is the starting value of every mapping.
    enum class CommunicationStatus : int32_t {
        Success = 0,
        UnknownError = 1,
        BadRequest = 2,
        InvalidLogin = 3,
        NotLoggedIn = 4,
        Forbidden = 5,
        SeeOther = 6,
        AbortedCommunication = 7,
        CommunicationFailure = 8,
        ConnectionTimedOut = 9,
        IncompleteInformationReturned = 10,
        InternetConnectionUnavailable = 11,
        InvalidProcessingParameter = 12,
        MissingExpectedUserData = 13,
        ResourceNotFound = 14,
        ServerReponseTimedOut = 15,
        UnableToConnectToServer = 16,
        UnableToProcessServerResponse = 17,
        UnknownResponseCode = 18,
        NotInitialized = 19,
    };

    // Every caller callback: the status, a status text (always empty), whether to show the error
    // text (always true), the error text (empty on success), the reply record and the user data.
    // The record is valid only during the call: copy what is kept.
    template <class Response>
    using ResponseCallback = std::function<void(
        CommunicationStatus status, const std::string& statusDataString, bool displayErrorString,
        const std::string& errorString, const Response& response, const UserData& userData)>;
    using ActionResponseCallback = ResponseCallback<CP::ActionResponse>;
    using AssetResponseCallback = ResponseCallback<CP::AssetResponse>;
    using AssetSearchResponseCallback = ResponseCallback<CP::AssetSearchResponse>;
    using ConfigurationResponseCallback = ResponseCallback<CP::ConfigurationResponse>;
    using LoginResponseCallback = ResponseCallback<CP::AuthenticationResponse>;
    using LogoutResponseCallback = ResponseCallback<CP::LogoutResponse>;
    using PracticePlanProfileResponseCallback = ResponseCallback<CP::PracticePlanProfileResponse>;
    using TeamProfileResponseCallback = ResponseCallback<CP::TeamProfileResponse>;
    using UserMeResponseCallback = ResponseCallback<CP::UserMeResponse>;
    using UserProfileResponseCallback = ResponseCallback<CP::UserProfileResponse>;

    // The bookkeeping records: one per request kind, the HTTP request's tag (held through a
    // shared_ptr). Reset drops the callback and the user data and empties the texts.
    struct ProcessingActionRequest {
        CP::ActionRequest mActionRequest;
        ActionResponseCallback mUserCallback;
        UserData mUserData;
        void Reset() { *this = ProcessingActionRequest(); }
    };
    struct ProcessingAssetRequest {
        std::string mAssetID;
        AssetResponseCallback mUserCallback;
        UserData mUserData;
        void Reset() { *this = ProcessingAssetRequest(); }
    };
    struct ProcessingAssetSearchRequest {
        std::string mSearchString;
        AssetSearchResponseCallback mUserCallback;
        UserData mUserData;
        void Reset() { *this = ProcessingAssetSearchRequest(); }
    };
    struct ProcessingConfigurationRequest {
        std::string mConfigurationID;
        ConfigurationResponseCallback mUserCallback;
        UserData mUserData;
        void Reset() { *this = ProcessingConfigurationRequest(); }
    };
    // The password is overwritten when the record is reset or dropped.
    struct ProcessingLoginRequest {
        ProcessingLoginRequest() = default;
        ProcessingLoginRequest(const ProcessingLoginRequest&) = delete;
        ProcessingLoginRequest& operator=(const ProcessingLoginRequest&) = delete;
        ~ProcessingLoginRequest() { Reset(); }
        std::string mUsername;
        std::string mUserPassword;
        LoginResponseCallback mUserCallback;
        UserData mUserData;
        void Reset();
    };
    struct ProcessingLogoutNotification {
        LogoutResponseCallback mUserCallback;
        UserData mUserData;
        void Reset() { *this = ProcessingLogoutNotification(); }
    };
    struct ProcessingPracticePlanRequest {
        std::string mID;
        PracticePlanProfileResponseCallback mUserCallback;
        UserData mUserData;
        void Reset() { *this = ProcessingPracticePlanRequest(); }
    };
    struct ProcessingTeamRequest {
        std::string mTeamID;
        TeamProfileResponseCallback mUserCallback;
        UserData mUserData;
        void Reset() { *this = ProcessingTeamRequest(); }
    };
    struct ProcessingUserMeRequest {
        UserMeResponseCallback mUserCallback;
        UserData mUserData;
        void Reset() { *this = ProcessingUserMeRequest(); }
    };
    struct ProcessingUserProfileRequest {
        std::string mUserID;
        UserProfileResponseCallback mUserCallback;
        UserData mUserData;
        void Reset() { *this = ProcessingUserProfileRequest(); }
    };

    // Builds the HTTP client's transport; tests hand in a FakeHttpTransport this way.
    using TransportFactory = std::function<std::unique_ptr<HttpTransport>(const HttpClientOptions& options)>;

    // ========================================================================================
    // [SECTION] Requests
    // ========================================================================================
    // The session precondition: UserState has a current session, works online, and the session's
    // token is not blank. When a precondition fails nothing is sent, no callback is ever called and
    // the result is false (or 0). Otherwise the callback is called exactly once, from a later frame.
    // Identifiers go into the path as one percent-encoded segment; a blank identifier, or one that
    // is "." or "..", fails the precondition.

    // POST "/authenticate" {"username", "password"}, without "Authorization". Always sent: true.
    bool SendLoginRequest(std::string_view username, std::string_view password,
                          LoginResponseCallback userCallback, UserData userData = {});
    // POST "/logout", no body. The HTTP request's identifier, or 0.
    HttpRequestId SendLogoutNotification(LogoutResponseCallback userCallback, UserData userData = {});
    // GET "/users/me" with the given token as "Authorization" (the session-validation workflow's
    // token, not the session's). Always sent: true.
    bool SendUserMeRequest(std::string_view authenticationToken, UserMeResponseCallback userCallback,
                           UserData userData = {});
    bool SendUserMeRequestUsingUserState(UserMeResponseCallback userCallback, UserData userData = {});
    // GET "/users/" + identifier.
    bool SendUserProfileRequestUsingUserState(std::string_view userID,
                                              UserProfileResponseCallback userCallback,
                                              UserData userData = {});
    // GET "/teams/" + identifier.
    bool SendTeamProfileRequestUsingUserState(std::string_view teamProfileID,
                                              TeamProfileResponseCallback userCallback,
                                              UserData userData = {});
    // GET "/practiceplans/" + identifier.
    bool SendPracticePlanRequestUsingUserState(std::string_view practicePlanID,
                                               PracticePlanProfileResponseCallback userCallback,
                                               UserData userData = {});
    // GET "/configurations/" + identifier.
    bool SendConfigurationRequestUsingUserState(std::string_view configurationID,
                                                ConfigurationResponseCallback userCallback,
                                                UserData userData = {});
    // GET "/assets/" + identifier + "/info". The HTTP request's identifier, or 0.
    HttpRequestId SendAssetInformationRequestUsingUserState(std::string_view assetID,
                                                            AssetResponseCallback userCallback,
                                                            UserData userData = {});
    // GET "/assets/" + identifier with the body {"ID": identifier}. The identifier, or 0.
    HttpRequestId SendAssetLocationRequestUsingUserState(std::string_view assetID,
                                                         AssetResponseCallback userCallback,
                                                         UserData userData = {});
    // GET "/assets?name=" + the percent-encoded search text. The identifier, or 0.
    HttpRequestId SendAssetSearchRequestUsingUserState(std::string_view searchString,
                                                       AssetSearchResponseCallback userCallback,
                                                       UserData userData = {});
    // POST "/actions" {"actionCode" (the code's name), "actionTarget", "actionDateTime"}; nothing
    // without a record. The identifier, or 0.
    HttpRequestId SendActionNotification(const CP::ActionRequest* actionRequest,
                                         ActionResponseCallback userCallback, UserData userData = {});

    // ========================================================================================
    // [SECTION] Other operations
    // ========================================================================================
    // True unless the platform reports the API host unreachable (a loopback host always is).
    bool IsInternetAvailable() const;
    // "audio" "mp3", "document" "doc", "sport" "3pg", "sportconfiguration" "3pc", "image" "png",
    // "model" "fbx", "playbook" "3px", "technique" "3tx" (exact comparison); anything else "unk".
    static std::string GetAssetExtensionFromFormat(std::string_view formatString);
    // Does nothing: the client is set up when the manager is created.
    void InitializeCommunication() {}

    // Whether `url` may receive the session token (see the top of this file).
    static bool IsTokenAllowedFor(std::string_view url);
    // The app's HTTP client; the download queue sends its file fetches through it. Valid for the
    // manager's life.
    HttpClient& GetHttpClient() { return *mHttpClient; }

    // The client's set-up from the settings: the two time-outs and the CA file (defaults without
    // settings).
    static HttpClientOptions ClientOptionsFromSettings(const storage::Settings* settings);
    // Tests: the transport of clients made from now on (an empty factory restores libcurl).
    static void SetTransportFactory(TransportFactory factory);

    // ========================================================================================
    // [SECTION] Reply mapping (public for the tests and the fuzz harness)
    // ========================================================================================
    // Replies without a body (usage action, sign-out): only 200 succeeds. True only on success;
    // the status and the text are always set.
    static bool PreProcessGeneralResponse(const HttpRequest* request, const HttpResult* response,
                                          CommunicationStatus& communicationStatus,
                                          std::string& communicationErrorString);
    // JSON replies: 200-299 and 304 succeed when the body is a JSON object, which is then in
    // `jsonResponseDictionary` (emptied otherwise).
    static bool PreProcessJSONResponse(const HttpRequest* request, const HttpResult* response,
                                       CommunicationStatus& communicationStatus,
                                       std::string& communicationErrorString,
                                       std::optional<ReplyDictionary>& jsonResponseDictionary);
    // True only for a dictionary, a non-blank key and a text value that is not blank; the output
    // starts empty and then holds that text.
    static bool GetStringValueFromKey(const ReplyDictionary* responseDictionary, std::string_view keyString,
                                      std::string& stringValue);
    // The object entries of the JSON array under the key, in order; true only when there is one.
    static bool GetListOfObjectDictionariesFromKey(const ReplyDictionary* responseDictionary,
                                                   std::string_view keyString,
                                                   std::vector<ReplyDictionary>& dictionaryList);

    // The reply handlers: the HTTP client calls them from its pump with the request as sent (its
    // tag the bookkeeping record) and the outcome. A request without its record calls nothing.
    static void ActionRequestCallback(const HttpRequest& request, const HttpResult& response);
    static void AssetRequestCallback(const HttpRequest& request, const HttpResult& response);
    static void AssetSearchRequestCallback(const HttpRequest& request, const HttpResult& response);
    static void ConfigurationRequestCallback(const HttpRequest& request, const HttpResult& response);
    static void LoginRequestCallback(const HttpRequest& request, const HttpResult& response);
    static void LogoutNotificationCallback(const HttpRequest& request, const HttpResult& response);
    static void PracticePlanProfileRequestCallback(const HttpRequest& request, const HttpResult& response);
    static void TeamsProfileRequestCallback(const HttpRequest& request, const HttpResult& response);
    static void UserMeRequestCallback(const HttpRequest& request, const HttpResult& response);
    static void UserProfileRequestCallback(const HttpRequest& request, const HttpResult& response);

    // Replies before every other component, so that a reply and the work it unblocks can share a
    // frame.
    int ExecutionOrder() const override { return -100; }

protected:
    // Creates the HTTP client (no keep-alive, cache, cookies or redirects; the time-outs and CA
    // file of the settings).
    void Awake() override;
    // Pumps the HTTP client: every reply handler runs from here.
    void Update() override;
    void OnDestroy() override;

private:
    // The session's token when the session precondition holds; nothing otherwise.
    static std::optional<std::string> SessionToken();
    // GetAPIURL() + "/" + path.
    static std::string ApiAddress(std::string_view path);
    // A request with "Content-Type" and, where allowed, "Authorization".
    static HttpRequest MakeRequest(HttpMethod method, std::string url, const std::string* token);
    static bool IsUsableIdentifier(std::string_view identifier);
    HttpRequestId Send(HttpRequest request, void (*handler)(const HttpRequest&, const HttpResult&));

    std::unique_ptr<HttpClient> mHttpClient;
};

template <>
struct EnumNames<CommunicationManager::CommunicationStatus> {
    using E = CommunicationManager::CommunicationStatus;
    static constexpr EnumEntry<E> Entries[] = {
        {E::Success, "Success"},
        {E::UnknownError, "UnknownError"},
        {E::BadRequest, "BadRequest"},
        {E::InvalidLogin, "InvalidLogin"},
        {E::NotLoggedIn, "NotLoggedIn"},
        {E::Forbidden, "Forbidden"},
        {E::SeeOther, "SeeOther"},
        {E::AbortedCommunication, "AbortedCommunication"},
        {E::CommunicationFailure, "CommunicationFailure"},
        {E::ConnectionTimedOut, "ConnectionTimedOut"},
        {E::IncompleteInformationReturned, "IncompleteInformationReturned"},
        {E::InternetConnectionUnavailable, "InternetConnectionUnavailable"},
        {E::InvalidProcessingParameter, "InvalidProcessingParameter"},
        {E::MissingExpectedUserData, "MissingExpectedUserData"},
        {E::ResourceNotFound, "ResourceNotFound"},
        {E::ServerReponseTimedOut, "ServerReponseTimedOut"},
        {E::UnableToConnectToServer, "UnableToConnectToServer"},
        {E::UnableToProcessServerResponse, "UnableToProcessServerResponse"},
        {E::UnknownResponseCode, "UnknownResponseCode"},
        {E::NotInitialized, "NotInitialized"},
    };
};

class CommunicationManagerInitializationStep : public SingletonInitializationStep<CommunicationManager> {
public:
    CommunicationManagerInitializationStep()
        : SingletonInitializationStep("CommunicationManagerInitializationStep",
                                      InitializationStepEnum::CommunicationManager) {}
};

}  // namespace kelv
