/*
 * Checks what the communication manager sends and how it turns HTTP results into caller callbacks,
 * with a fake transport in place of the network. The usual path is: call a Send method with a
 * recording callback, complete the last sent request with a prepared result, run a frame so the
 * callback fires, then compare what was recorded. The fixture signs in first because requests made
 * for the user take their token from the session. Tests that need other settings or a changed
 * session build their own app object. The status mappings, the token host check and some reply
 * handlers are also called directly as static functions.
 */
#include "core/CommunicationConstants.h"
#include "server/CommunicationManager.h"
#include "tests/server/CommsTestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelv {
namespace {

using namespace kelv::testing;
using CM = CommunicationManager;
using CS = CM::CommunicationStatus;
using CC = CommunicationConstants;
using CP = CommunicationPackages;

// Records what one caller callback received.
template <class Response>
struct Received {
    // The starting values differ from what a delivered callback is expected to leave, so an
    // untouched record shows up. For example, the status data starts as "unset" while the
    // bad-reply test expects an empty text, and the display flag starts false while that test
    // expects true.
    int mCalls = 0;
    CS mStatus = CS::NotInitialized;
    std::string mStatusData = "unset";
    bool mDisplay = false;
    std::string mError;
    Response mResponse;
    std::any mUserData;

    // The returned callback captures a pointer to this record. The record must stay at the same
    // address and outlive the request, so tests declare it before sending and answer before it
    // goes out of scope.
    CM::ResponseCallback<Response> Callback() {
        return [this](CS status, const std::string& statusData, bool display, const std::string& error,
                      const Response& response, const std::any& userData) {
            // Counting calls lets a test tell exactly one delivery from none or from a repeated
            // one, which the last recorded values alone would not show.
            ++mCalls;
            mStatus = status;
            mStatusData = statusData;
            mDisplay = display;
            mError = error;
            // The response is copied because the reference is only good during the call, while the
            // checks run after the frame has ended.
            mResponse = response;
            mUserData = userData;
        };
    }
};

// Each test gets a fresh app that is already signed in. Tests that must change the session or the
// token hosts do not use this fixture's app for it.
class CommunicationManagerTest : public ::testing::Test {
protected:
    void SetUp() override { mApp.SignIn(); }

    // Answers the last request and delivers the answer (one frame).
    void Answer(HttpResult result) {
        // An ASSERT failure in here returns from this helper only, not from the calling test.
        // Tests that go on to read the user data or the response in detail therefore check the
        // call count first.
        ASSERT_FALSE(mApp.Fake().Requests().empty());
        // The result is taken by value and moved on, so callers can pass an entry of a const table
        // and keep it unchanged. The request is found by the identifier of the last sent one, so a
        // test must answer a request before sending the next one if it wants both answered.
        ASSERT_TRUE(mApp.Fake().Complete(mApp.LastSent().mId, std::move(result)));
        mApp.Frames(1);
    }

    CommsApp mApp;
};

// =============================================================================================
// Requests
// =============================================================================================

TEST_F(CommunicationManagerTest, EveryRequestHasItsMethodAddressBodyAndHeaders) {
    // Declared before the table because the usage action row captures it by reference and passes
    // its address when the row runs.
    CP::ActionRequest action;
    action.mActionCode = ActionCodeEnum::OpenedFile;
    action.mActionTarget = "3101";
    action.mPackedActionDateTime = "20240312T173000Z";

    struct Case {
        const char* mName;
        // Some Send methods return a bool and others a number where 0 means that nothing was sent.
        // The rows compare the latter with 0 so that one function type fits both.
        std::function<bool(CM&)> mSend;
        const char* mMethod;
        std::string mPath;
        nlohmann::json mBody;        // null: no body
        const char* mAuthorization;  // nullptr: none
    };
    const std::string session = kSessionToken;
    // Two rows pin down less obvious behavior. Blank sign-in fields do not stop the request: a
    // username of three spaces is sent as an empty text. An identifier stays one path segment, so
    // "a b/c?d#%" becomes "a%20b%2Fc%3Fd%23%25": the slash, question mark and hash are escaped and
    // cannot split the path or start a query or fragment, and the percent sign is escaped too.
    const std::vector<Case> cases = {
        {"sign-in",
         [](CM& c) { return c.SendLoginRequest("coach@example.com", "pw-1-secret", {}); },
         "POST",
         "/authenticate",
         {{"username", "coach@example.com"}, {"password", "pw-1-secret"}},
         nullptr},
        {"sign-in with blanks",
         [](CM& c) { return c.SendLoginRequest("   ", "", {}); },
         "POST",
         "/authenticate",
         {{"username", ""}, {"password", ""}},
         nullptr},
        {"sign-out", [](CM& c) { return c.SendLogoutNotification({}) != 0; }, "POST", "/logout", nullptr,
         kSessionToken},
        {"users-me with a token", [](CM& c) { return c.SendUserMeRequest("tok-other-77", {}); }, "GET",
         "/users/me", nullptr, "tok-other-77"},
        {"users-me", [](CM& c) { return c.SendUserMeRequestUsingUserState({}); }, "GET", "/users/me", nullptr,
         kSessionToken},
        {"user profile", [](CM& c) { return c.SendUserProfileRequestUsingUserState("1001", {}); }, "GET",
         "/users/1001", nullptr, kSessionToken},
        {"team", [](CM& c) { return c.SendTeamProfileRequestUsingUserState("2001", {}); }, "GET",
         "/teams/2001", nullptr, kSessionToken},
        {"practice plan", [](CM& c) { return c.SendPracticePlanRequestUsingUserState("4001", {}); }, "GET",
         "/practiceplans/4001", nullptr, kSessionToken},
        {"configuration", [](CM& c) { return c.SendConfigurationRequestUsingUserState("501", {}); }, "GET",
         "/configurations/501", nullptr, kSessionToken},
        {"asset information",
         [](CM& c) { return c.SendAssetInformationRequestUsingUserState("3101", {}) != 0; }, "GET",
         "/assets/3101/info", nullptr, kSessionToken},
        {"asset location",
         [](CM& c) { return c.SendAssetLocationRequestUsingUserState("3101", {}) != 0; },
         "GET",
         "/assets/3101",
         {{"ID", "3101"}},
         kSessionToken},
        {"search", [](CM& c) { return c.SendAssetSearchRequestUsingUserState("Soccer Ball&x", {}) != 0; },
         "GET", "/assets?name=Soccer%20Ball%26x", nullptr, kSessionToken},
        {"usage action",
         [&](CM& c) { return c.SendActionNotification(&action, {}) != 0; },
         "POST",
         "/actions",
         {{"actionCode", "OpenedFile"}, {"actionTarget", "3101"}, {"actionDateTime", "20240312T173000Z"}},
         kSessionToken},
        {"identifier as one segment",
         [](CM& c) { return c.SendTeamProfileRequestUsingUserState("a b/c?d#%", {}); }, "GET",
         "/teams/a%20b%2Fc%3Fd%23%25", nullptr, kSessionToken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // The requests are never answered in this test and pile up in the fake, so each row is
        // checked by growth: exactly one more than before, neither zero nor a second one.
        const size_t before = mApp.Fake().Requests().size();
        ASSERT_TRUE(c.mSend(mApp.Comms()));
        ASSERT_EQ(mApp.Fake().Requests().size(), before + 1);
        const FakeHttpTransport::Sent& sent = mApp.LastSent();
        EXPECT_EQ(sent.mMethod == HttpMethod::Post ? "POST" : "GET", std::string(c.mMethod));
        EXPECT_EQ(sent.mUrl, std::string(kApiBase) + c.mPath);
        if (c.mBody.is_null()) {
            EXPECT_TRUE(sent.mBody.empty());
        } else {
            // Member order matters too: the bodies are ordered objects.
            const auto parsed = nlohmann::ordered_json::parse(sent.mBody, nullptr, false);
            // Parsing runs with exceptions off, so malformed text yields a discarded value. That
            // value is not an object, and the test then stops with the body printed instead of
            // throwing.
            ASSERT_TRUE(parsed.is_object()) << sent.mBody;
            std::vector<std::string> keys;
            for (auto it = parsed.begin(); it != parsed.end(); ++it) keys.push_back(it.key());
            // Converting to the plain json type sorts the members by name, so this comparison
            // covers names and values but not their order. The order is checked from the keys
            // collected above.
            EXPECT_EQ(nlohmann::json(parsed), c.mBody);
            // Only bodies with several members need an order check. The asset location body has
            // the single member "ID".
            if (std::string(c.mPath) == "/actions") {
                EXPECT_EQ(keys, (std::vector<std::string>{"actionCode", "actionTarget", "actionDateTime"}));
            }
            if (std::string(c.mPath) == "/authenticate") {
                EXPECT_EQ(keys, (std::vector<std::string>{"username", "password"}));
            }
        }
        // The content type is expected on each request in the table, including GET requests
        // without a body.
        const HttpHeader* contentType = sent.FindHeader("Content-Type");
        ASSERT_NE(contentType, nullptr);
        EXPECT_EQ(contentType->mValue, "application/json");
        const HttpHeader* authorization = sent.FindHeader("Authorization");
        if (c.mAuthorization) {
            ASSERT_NE(authorization, nullptr);
            EXPECT_EQ(authorization->mValue, c.mAuthorization) << "the whole raw token, no scheme word";
        } else {
            // The sign-in rows reach this branch. The app already has a session here, so the check
            // shows that a sign-in request does not pick up the existing token.
            EXPECT_EQ(authorization, nullptr);
        }
        EXPECT_EQ(sent.mLimits.mKind, HttpTransferKind::Reply);
    }
}

// A refused request must be reported by the return value alone: nothing goes to the transport and
// the callback stays silent, even later. A caller that gets false or 0 must therefore do its own
// clean-up instead of waiting for a callback.
TEST(CommunicationManagerPreconditionTest, AFailedPreconditionSendsNothingAndNeverCalls) {
    int calls = 0;
    // The generic parameter list lets this one lambda convert to each callback type used below. It
    // holds a reference to the counter, so copies made on the way still add to the same number.
    auto count = [&calls](auto&&...) { ++calls; };
    CP::ActionRequest action;
    struct Case {
        const char* mName;
        std::function<void(CommsApp&)> mArrange;
        std::function<bool(CM&)> mSend;
    };
    auto offline = [](CommsApp& app) { app.User().SetWorkingOnline(false); };
    // Two spaces rather than an empty text, so the check has to treat a token of pure whitespace
    // as no token.
    auto blankToken = [](CommsApp& app) { app.User().GetCurrentSession()->SetAuthenticationToken("  "); };
    auto nothing = [](CommsApp&) {};
    // The rows cover the offline setting, a blank token, a null action record and unusable
    // identifiers. "." and ".." are not blank, but in a URL path they are navigation steps:
    // "/configurations/.." would resolve to the parent path instead of naming a configuration.
    // Escaping would not help, since a dot is an ordinary character that stays as it is.
    const std::vector<Case> cases = {
        {"team offline", offline,
         [&](CM& c) { return c.SendTeamProfileRequestUsingUserState("2001", count); }},
        {"sign-out offline", offline, [&](CM& c) { return c.SendLogoutNotification(count) != 0; }},
        {"users-me with a blank token", blankToken,
         [&](CM& c) { return c.SendUserMeRequestUsingUserState(count); }},
        {"action with a blank token", blankToken,
         [&](CM& c) { return c.SendActionNotification(&action, count) != 0; }},
        {"no action record", nothing, [&](CM& c) { return c.SendActionNotification(nullptr, count) != 0; }},
        {"blank user", nothing, [&](CM& c) { return c.SendUserProfileRequestUsingUserState(" ", count); }},
        {"blank plan", nothing, [&](CM& c) { return c.SendPracticePlanRequestUsingUserState("", count); }},
        {"dot-dot configuration", nothing,
         [&](CM& c) { return c.SendConfigurationRequestUsingUserState("..", count); }},
        {"dot asset", nothing,
         [&](CM& c) { return c.SendAssetLocationRequestUsingUserState(".", count) != 0; }},
        {"blank asset", nothing,
         [&](CM& c) { return c.SendAssetInformationRequestUsingUserState("\t", count) != 0; }},
        {"blank search", nothing,
         [&](CM& c) { return c.SendAssetSearchRequestUsingUserState(" ", count) != 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // A new app for each row keeps an offline setting or a blanked token from leaking into the
        // next row, where it could cause the refusal in place of the condition under test.
        CommsApp app;
        app.SignIn();
        // The arrangement has to follow the sign-in, because the blank token rows overwrite the
        // token of the session that the sign-in provides.
        c.mArrange(app);
        EXPECT_FALSE(c.mSend(app.Comms()));
        // Running some frames gives a wrongly queued callback the chance to fire before the
        // counter is read.
        app.Frames(3);
        EXPECT_TRUE(app.Fake().Requests().empty());
    }
    EXPECT_EQ(calls, 0);
}

TEST(CommunicationManagerTokenTest, TheTokenGoesOnlyToHttpsAddressesOnTheTokenHosts) {
    struct Case {
        std::vector<std::string> mTokenHosts;
        const char* mUrl;
        bool mAllowed;
    };
    const std::vector<Case> cases = {
        {{}, "https://api.kelv.test/app/kelvapi/teams/1", true},
        {{}, "https://API.Kelv.Test/files/1.png?v=1", true},
        {{}, "http://api.kelv.test/files/1.png", false},
        {{}, "https://api.kelv.test:8443/files/1.png", false},
        {{}, "https://api.kelv.test.evil.example/files/1.png", false},
        {{}, "https://evil.example/?h=api.kelv.test", false},
        {{}, "ftp://api.kelv.test/x", false},
        {{}, "not an address", false},
        {{"files.kelv.test", "127.0.0.1:8443"}, "https://files.kelv.test/1.png", true},
        {{"files.kelv.test", "127.0.0.1:8443"}, "https://127.0.0.1:8443/f", true},
        {{"files.kelv.test", "127.0.0.1:8443"}, "https://127.0.0.1/f", false},
        {{"files.kelv.test", "127.0.0.1:8443"}, "https://api.kelv.test/app/kelvapi/teams/1", false},
        {{"[::1]:9000"}, "https://[::1]:9000/f", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mUrl);
        CommsApp::Options options;
        options.mTokenHosts = c.mTokenHosts;
        // The check below is a static function and takes only the address, so it learns the token
        // hosts from the app built here. The app must exist before the call and stay alive during
        // it.
        CommsApp app(options);
        EXPECT_EQ(CM::IsTokenAllowedFor(c.mUrl), c.mAllowed);
    }

    // A server address that is not a token host gets its requests without the token.
    CommsApp::Options options;
    options.mTokenHosts = {"files.kelv.test"};
    CommsApp app(options);
    app.SignIn();
    // The request itself must still go out. An address that may not receive the token leads to a
    // missing header, not to a refused request.
    ASSERT_TRUE(app.Comms().SendTeamProfileRequestUsingUserState("2001", {}));
    EXPECT_EQ(app.LastSent().FindHeader("Authorization"), nullptr);
}

// =============================================================================================
// Reply mapping
// =============================================================================================

TEST_F(CommunicationManagerTest, BothMappingsGiveTheirStatusesAndTexts) {
    struct Case {
        HttpRequestState mState;
        long mCode;
        const char* mBody;
        CS mGeneral;
        std::string_view mGeneralText;
        CS mJson;
        std::string_view mJsonText;
    };
    const auto finished = HttpRequestState::Finished;
    // The general mapping accepts 200 alone and ignores the body. The JSON mapping also accepts
    // 201, 299 and 304, provided the body parses as an object, so 200 with an empty body fails
    // there. 303 has its own status only in the general mapping, and 400 only in the JSON one. For
    // 500 the status says the reply could not be processed while the text says the server is
    // unavailable, so status and text must be checked separately.
    const std::vector<Case> cases = {
        {finished, 200, "{}", CS::Success, "", CS::Success, ""},
        {finished, 200, "", CS::Success, "", CS::UnableToProcessServerResponse,
         CC::UnableToProcessServerResponseError},
        {finished, 201, "{\"a\":\"b\"}", CS::UnknownResponseCode, CC::UnknownResponseCodeError, CS::Success,
         ""},
        {finished, 204, "", CS::UnknownResponseCode, CC::UnknownResponseCodeError,
         CS::UnableToProcessServerResponse, CC::UnableToProcessServerResponseError},
        {finished, 299, "{}", CS::UnknownResponseCode, CC::UnknownResponseCodeError, CS::Success, ""},
        {finished, 304, "{}", CS::UnknownResponseCode, CC::UnknownResponseCodeError, CS::Success, ""},
        {finished, 303, "", CS::SeeOther, CC::SeeOtherError, CS::UnknownResponseCode,
         CC::UnknownResponseCodeError},
        {finished, 400, "{}", CS::UnknownResponseCode, CC::UnknownResponseCodeError, CS::BadRequest,
         CC::BadRequestError},
        {finished, 401, "", CS::NotLoggedIn, CC::NotLoggedInError, CS::NotLoggedIn, CC::NotLoggedInError},
        {finished, 403, "", CS::Forbidden, CC::NotAllowedError, CS::Forbidden, CC::NotAllowedError},
        {finished, 404, "", CS::ResourceNotFound, CC::ResourceNotFoundError, CS::ResourceNotFound,
         CC::ResourceNotFoundError},
        {finished, 500, "{}", CS::UnableToProcessServerResponse, CC::ServerUnavailableError,
         CS::UnableToProcessServerResponse, CC::ServerUnavailableError},
        {finished, 502, "", CS::UnknownResponseCode, CC::UnknownResponseCodeError, CS::UnknownResponseCode,
         CC::UnknownResponseCodeError},
        {HttpRequestState::Aborted, 0, "", CS::AbortedCommunication, CC::CommunicationAbortedByUserError,
         CS::AbortedCommunication, CC::CommunicationAbortedByUserError},
        {HttpRequestState::ConnectionTimedOut, 0, "", CS::ConnectionTimedOut,
         CC::ServerConnectionTimedOutError, CS::ConnectionTimedOut, CC::ServerConnectionTimedOutError},
        {HttpRequestState::ResponseTimedOut, 0, "", CS::ServerReponseTimedOut,
         CC::ServerResponseTimedOutError, CS::ServerReponseTimedOut, CC::ServerResponseTimedOutError},
        {HttpRequestState::Error, 0, "", CS::UnknownError, CC::ServerUnavailableError, CS::UnknownError,
         CC::ServerUnavailableError},
        {HttpRequestState::Pending, 0, "", CS::UnknownError, CC::ServerUnavailableError, CS::UnknownError,
         CC::ServerUnavailableError},
    };
    // A default request is enough because the mappings are expected to work without any record
    // attached to it. Only a null pointer is treated as an error, as checked after the loop.
    const HttpRequest request;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << HttpRequestStateName(c.mState) << " " << c.mCode);
        HttpResult response;
        response.mState = c.mState;
        response.mStatusCode = c.mCode;
        response.mBody = c.mBody;

        CS status = CS::NotInitialized;
        // The old text must be overwritten even on success, where an empty text is expected.
        // Otherwise a caller that reuses the variable would show an earlier error.
        std::string text = "stale";
        EXPECT_EQ(CM::PreProcessGeneralResponse(&request, &response, status, text),
                  c.mGeneral == CS::Success);
        EXPECT_EQ(status, c.mGeneral);
        EXPECT_EQ(text, c.mGeneralText);

        std::optional<ReplyDictionary> dictionary;
        text = "stale";
        EXPECT_EQ(CM::PreProcessJSONResponse(&request, &response, status, text, dictionary),
                  c.mJson == CS::Success);
        EXPECT_EQ(status, c.mJson);
        EXPECT_EQ(text, c.mJsonText);
        // The dictionary is filled exactly when the mapping succeeds, so a handler may read it
        // after a true result and must not do so after a false one.
        EXPECT_EQ(dictionary.has_value(), c.mJson == CS::Success);
    }

    // Starting from Success proves that the failing calls below really write a status.
    CS status = CS::Success;
    std::string text;
    std::optional<ReplyDictionary> dictionary;
    HttpResult response;
    // A null request and a null response end in different statuses: InvalidProcessingParameter for
    // the first, UnknownError for the second.
    EXPECT_FALSE(CM::PreProcessJSONResponse(nullptr, &response, status, text, dictionary));
    EXPECT_EQ(status, CS::InvalidProcessingParameter);
    EXPECT_EQ(text, CC::InvalidProcessingParameterError);
    EXPECT_FALSE(CM::PreProcessGeneralResponse(&request, nullptr, status, text));
    EXPECT_EQ(status, CS::UnknownError);
}

TEST_F(CommunicationManagerTest, BadRepliesGiveTheirStatusesAndKeepTheRequestedIdentifier) {
    struct Case {
        const char* mName;
        HttpResult mResult;
        CS mStatus;
        std::string_view mText;
    };
    // The 100000 open brackets must end as an ordinary parse failure rather than exhaust the
    // stack. The oversized body is 16 * 1048576 + 1 = 16777217 bytes, one more than 16 MiB. Had it
    // been passed on, its spaces would have failed to parse and given
    // UnableToProcessServerResponse; the expected UnknownError is what the mapping gives for a
    // failed transfer. A member of the wrong JSON type is no failure: the reply succeeds and that
    // field stays empty.
    const std::vector<Case> cases = {
        {"not JSON", FakeHttpTransport::Reply(200, "<html>oops</html>"), CS::UnableToProcessServerResponse,
         CC::UnableToProcessServerResponseError},
        {"a JSON array", FakeHttpTransport::Reply(200, "[{\"name\":\"x\"}]"),
         CS::UnableToProcessServerResponse, CC::UnableToProcessServerResponseError},
        {"truncated JSON", FakeHttpTransport::Reply(200, "{\"name\":\"KELV"),
         CS::UnableToProcessServerResponse, CC::UnableToProcessServerResponseError},
        {"deep nesting", FakeHttpTransport::Reply(200, std::string(100000, '[')),
         CS::UnableToProcessServerResponse, CC::UnableToProcessServerResponseError},
        {"numbers where texts belong", FakeHttpTransport::Reply(200, "{\"name\":3,\"announcement\":null}"),
         CS::Success, ""},
        {"a body over the limit", FakeHttpTransport::Reply(200, std::string((size_t(16) << 20) + 1, ' ')),
         CS::UnknownError, CC::ServerUnavailableError},
        {"dropped", FakeHttpTransport::Failure(HttpRequestState::Error, "connection reset"), CS::UnknownError,
         CC::ServerUnavailableError},
        {"server error", FakeHttpTransport::Reply(500, "{\"name\":\"x\"}"), CS::UnableToProcessServerResponse,
         CC::ServerUnavailableError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        Received<CP::TeamProfileResponse> received;
        ASSERT_TRUE(mApp.Comms().SendTeamProfileRequestUsingUserState("2001", received.Callback(), 42));
        Answer(c.mResult);
        // This has to stop the test on failure, because the any_cast further down throws when no
        // user data has arrived.
        ASSERT_EQ(received.mCalls, 1);
        EXPECT_EQ(received.mStatus, c.mStatus);
        EXPECT_EQ(received.mError, c.mText);
        EXPECT_EQ(received.mStatusData, "");
        EXPECT_TRUE(received.mDisplay);
        EXPECT_EQ(std::any_cast<int>(received.mUserData), 42);
        // No body in the table contains a team identifier, so this value can only come from the
        // request. A caller can thus tell which team a failed reply belongs to.
        EXPECT_EQ(received.mResponse.mResponse.mTeamID, "2001");
        // The array and the 500 reply do contain a name, "x". It must not show up, since a reply
        // that fails its mapping is not read into the record.
        EXPECT_EQ(received.mResponse.mResponse.mName, "");
        EXPECT_EQ(received.mResponse.mResponse.mAnnoucement, "");
    }
}

// Action and sign-out replies follow the general mapping, so 201 counts as not accepted and 303
// gives SeeOther. The success flag has to agree with the status in each row.
TEST_F(CommunicationManagerTest, RepliesWithoutBodyReportWhetherTheServerAccepted) {
    CP::ActionRequest action;
    action.mActionCode = ActionCodeEnum::ViewedFile;
    struct Case {
        long mCode;
        bool mLogout;
        CS mStatus;
    };
    for (const Case& c : std::vector<Case>{{200, false, CS::Success},
                                           {201, false, CS::UnknownResponseCode},
                                           {200, true, CS::Success},
                                           {303, true, CS::SeeOther},
                                           {401, true, CS::NotLoggedIn}}) {
        SCOPED_TRACE(::testing::Message() << c.mCode << (c.mLogout ? " sign-out" : " action"));
        // Both records are new for each row. A callback that never fired leaves NotInitialized,
        // which no row expects, so the status comparison also catches a missing delivery.
        Received<CP::ActionResponse> action_;
        Received<CP::LogoutResponse> logout;
        if (c.mLogout) {
            ASSERT_NE(mApp.Comms().SendLogoutNotification(logout.Callback()), 0u);
        } else {
            ASSERT_NE(mApp.Comms().SendActionNotification(&action, action_.Callback()), 0u);
        }
        // The body is empty on purpose. The JSON mapping would turn 200 with an empty body into a
        // failure, so Success here shows that these handlers do not ask for one.
        Answer(FakeHttpTransport::Reply(c.mCode, ""));
        const CS status = c.mLogout ? logout.mStatus : action_.mStatus;
        const bool successful = c.mLogout ? logout.mResponse.mSuccessful : action_.mResponse.mSuccessful;
        EXPECT_EQ(status, c.mStatus);
        EXPECT_EQ(successful, c.mStatus == CS::Success);
    }
}

// =============================================================================================
// Reply records
// =============================================================================================

TEST_F(CommunicationManagerTest, TheSignInReplyCarriesTheRequestAndNeitherSecretReachesTheLog) {
    LogCapture log;
    // The password and token are long, distinctive texts, so finding one in a log line cannot be a
    // coincidence.
    const std::string password = "pw-Zq81-very-secret";
    const std::string token = "tok-issued-a71c93";
    Received<CP::AuthenticationResponse> received;
    ASSERT_TRUE(mApp.Comms().SendLoginRequest(
        "coach@example.com", password,
        [&](CS status, const std::string& sd, bool d, const std::string& e,
            const CP::AuthenticationResponse& r, const std::any& u) {
            // Forwards to a recording callback made on the spot. This is fine because the
            // callback's state lives in the record, not in the callback object.
            received.Callback()(status, sd, d, e, r, u);
            // A careless caller: the log must still hold neither.
            Log::Info("signed in with " + r.mResponse.mAuthenticationToken + " / " + r.mRequestPassword);
        }));
    Answer(FakeHttpTransport::Reply(
        200, "{\"token\":\"" + token +
                 "\",\"configurationID\":\"501\",\"languageCode\":\"en\",\"userID\":\"1001\"}"));
    ASSERT_EQ(received.mCalls, 1);
    EXPECT_EQ(received.mStatus, CS::Success);
    EXPECT_EQ(received.mResponse.mRequestUsername, "coach@example.com");
    // The caller gets the password back unchanged. Keeping it out of the log must not alter the
    // value in the response record.
    EXPECT_EQ(received.mResponse.mRequestPassword, password);
    EXPECT_EQ(received.mResponse.mResponse.mAuthenticationToken, token);
    EXPECT_EQ(received.mResponse.mResponse.mConfigurationID, "501");
    EXPECT_EQ(received.mResponse.mResponse.mUserID, "1001");
    // Proves that the caller's line did reach the log. Without it the loop below would also pass
    // if nothing had been written.
    EXPECT_TRUE(log->Contains("signed in with"));
    for (const std::string& line : log->Lines()) {
        EXPECT_EQ(line.find(password), std::string::npos) << line;
        EXPECT_EQ(line.find(token), std::string::npos) << line;
    }
}

TEST_F(CommunicationManagerTest, AssetAndSearchRepliesAreReadEntryByEntry) {
    Received<CP::AssetResponse> asset;
    ASSERT_NE(mApp.Comms().SendAssetLocationRequestUsingUserState("3101", asset.Callback()), 0u);
    // The reply differs from the request on purpose: its ID is "3101b" and not "3101", its version
    // is a number, and it has a description that is expected to stay unread.
    Answer(FakeHttpTransport::Reply(200, R"({"ID":"3101b","location":"https://api.kelv.test/files/3101?v=2",
        "fileName":"drill.3px","name":"Drill","type":"playbook","version":3,"description":"not read"})"));
    EXPECT_EQ(asset.mStatus, CS::Success);
    // The outer record keeps the identifier that was asked for, while the inner one takes the
    // identifier from the reply. Code that matches replies to requests needs the outer value.
    EXPECT_EQ(asset.mResponse.mAssetID, "3101");
    EXPECT_EQ(asset.mResponse.mResponse.mID, "3101b") << "the reply's ID replaces the identifier";
    EXPECT_EQ(asset.mResponse.mResponse.mServerLocation, "https://api.kelv.test/files/3101?v=2");
    EXPECT_EQ(asset.mResponse.mResponse.mFormat, "playbook");
    EXPECT_EQ(asset.mResponse.mResponse.mVersion, "") << "a number counts as missing";
    EXPECT_EQ(asset.mResponse.mResponse.mDescription, "");

    Received<CP::AssetSearchResponse> search;
    ASSERT_NE(mApp.Comms().SendAssetSearchRequestUsingUserState("Ball", search.Callback()), 0u);
    // Five entries go in and three come out. The entry without an ID and the bare number 7 are
    // skipped without failing the reply, whereas a missing name only leaves that field empty. The
    // entry with ID "3" therefore ends up at index 2.
    Answer(FakeHttpTransport::Reply(200, R"({"searchResults":[
        {"ID":"1","name":"SoccerBall","type":"model"},
        {"ID":"2","type":"model"},
        {"name":"no identifier"},
        7,
        {"ID":"3","name":"Ball3"}]})"));
    EXPECT_EQ(search.mStatus, CS::Success);
    // The search text is kept in the outer record, taken from the request. The inner field of the
    // same name stays empty.
    EXPECT_EQ(search.mResponse.mSearchString, "Ball");
    EXPECT_EQ(search.mResponse.mResponse.mSearchString, "");
    ASSERT_EQ(search.mResponse.mResponse.mSearchResults.size(), 3u);
    EXPECT_EQ(search.mResponse.mResponse.mSearchResults[1].mID, "2");
    EXPECT_EQ(search.mResponse.mResponse.mSearchResults[1].mName, "") << "no value carried over from entry 1";
    EXPECT_EQ(search.mResponse.mResponse.mSearchResults[2].mName, "Ball3");
}

TEST_F(CommunicationManagerTest, ProfileTeamPlanAndConfigurationRepliesFillTheirRecords) {
    Received<CP::UserProfileResponse> profile;
    ASSERT_TRUE(mApp.Comms().SendUserProfileRequestUsingUserState("1001", profile.Callback()));
    Answer(FakeHttpTransport::Reply(200, R"({"firstName":"Casey","lastName":"Morgan","username":"coach",
        "teams":[{"teamID":"2001"},{"teamID":""},{"teamID":"2002"}]})"));
    // The requested user identifier is not copied to this outer field. It goes to the inner user
    // identifier, which the reply above does not contain.
    EXPECT_EQ(profile.mResponse.mRequestUserID, "");
    EXPECT_EQ(profile.mResponse.mResponse.mUserID, "1001");
    EXPECT_EQ(profile.mResponse.mResponse.mFirstName, "Casey");
    // The middle team has an empty identifier and is dropped, just like an entry with none, and
    // the order of the others is kept.
    EXPECT_EQ(profile.mResponse.mResponse.mTeamIDs, (std::vector<std::string>{"2001", "2002"}));

    Received<CP::TeamProfileResponse> team;
    ASSERT_TRUE(mApp.Comms().SendTeamProfileRequestUsingUserState("2001", team.Callback()));
    Answer(FakeHttpTransport::Reply(200, R"({"name":"U12","announcement":"North pitch","sportAssetID":"3010",
        "sportConfigurationAssetLocation":"https://api.kelv.test/files/3011?v=1",
        "practicePlans":[{"practicePlanID":"4001","practicePlanVersion":"20240310120000"},{"practicePlanVersion":"9"}]})"));
    EXPECT_EQ(team.mResponse.mResponse.mTeamID, "2001");
    EXPECT_EQ(team.mResponse.mResponse.mAnnoucement, "North pitch");
    EXPECT_EQ(team.mResponse.mResponse.mSportAssetID, "3010");
    EXPECT_EQ(team.mResponse.mResponse.mSportConfigurationAssetServerLocation,
              "https://api.kelv.test/files/3011?v=1");
    // The second plan has a version but no identifier, so it is left out. The count must be
    // certain before the next line dereferences the first plan.
    ASSERT_EQ(team.mResponse.mResponse.GetNumPracticePlans(), 1);
    EXPECT_EQ(team.mResponse.mResponse.GetPracticePlan(0)->mPracticePlanVersion, "20240310120000");

    Received<CP::PracticePlanProfileResponse> plan;
    ASSERT_TRUE(mApp.Comms().SendPracticePlanRequestUsingUserState("4001", plan.Callback()));
    Answer(
        FakeHttpTransport::Reply(200, R"({"title":"Passing","version":"20240310120000","practicePlanAssets":[
        {"assetID":"3101","assetType":"playbook","supportingAssets":[{"assetID":"3102","assetType":"audio"},{"assetType":"audio"}]},
        {"assetName":"no identifier","supportingAssets":[{"assetID":"9999"}]},
        {"assetID":"3105","assetType":"image"}]})"));
    // A reference into the recorded response, valid as long as the record above is in scope.
    const CP::PracticePlanProfilePackage& p = plan.mResponse.mResponse;
    EXPECT_EQ(plan.mResponse.mRequestPracticePlanID, "");
    EXPECT_EQ(p.mID, "4001");
    EXPECT_EQ(p.mTitle, "Passing");
    // Three assets were sent and the second has no identifier. Its supporting asset 9999
    // disappears with it instead of moving to a neighbor, and the asset 3105 moves up to index 1.
    ASSERT_EQ(p.mPracticePlanAssets.size(), 2u)
        << "an asset without identifier goes with its supporting assets";
    // The same rule holds one level down: the supporting asset with a type but no identifier is
    // dropped, and its parent stays.
    ASSERT_EQ(p.mPracticePlanAssets[0].mSupportingAssets.size(), 1u);
    EXPECT_EQ(p.mPracticePlanAssets[0].mSupportingAssets[0].mAssetID, "3102");
    EXPECT_EQ(p.mPracticePlanAssets[1].mAssetID, "3105");

    Received<CP::ConfigurationResponse> configuration;
    ASSERT_TRUE(mApp.Comms().SendConfigurationRequestUsingUserState("501", configuration.Callback()));
    Answer(FakeHttpTransport::Reply(200, R"({"clubName":"KELV Demo FC","forceUpgradeVersionMajor":"2",
        "forceUpgradeVersionMinor":0,"clubImageAssetType":"image"})"));
    // Unlike the user profile and practice plan records above, this one does fill its requested
    // identifier.
    EXPECT_EQ(configuration.mResponse.mRequestConfigurationID, "501");
    EXPECT_EQ(configuration.mResponse.mResponse.mClubName, "KELV Demo FC");
    EXPECT_EQ(configuration.mResponse.mResponse.mForceUpgradeVersionMajor, "2");
    // The minor version arrives as the number 0, not as text, so it counts as missing. An empty
    // value here does not mean version zero.
    EXPECT_EQ(configuration.mResponse.mResponse.mForceUpgradeVersionMinor, "");
    EXPECT_EQ(configuration.mResponse.mResponse.mClubImageAssetFormat, "image");

    Received<CP::UserMeResponse> me;
    ASSERT_TRUE(mApp.Comms().SendUserMeRequestUsingUserState(me.Callback()));
    Answer(FakeHttpTransport::Reply(200, R"({"configurationID":"501","languageCode":"en","userID":"1001"})"));
    EXPECT_EQ(me.mResponse.mResponse.mUserID, "1001");
}

// =============================================================================================
// Logging and failing callbacks
// =============================================================================================

// Sends one request of each kind with a callback that throws, answers each with `body`, and
// returns the log.
struct HandlerCase {
    const char* mBodyPrefix;     // nullptr: the body is not logged
    const char* mCallbackError;  // the callback-error line without the exception's text
    // The level expected for the callback-error line only. It is Error for each handler except the
    // asset search, which uses Warning.
    LogLevel mLevel;
    std::function<bool(CM&)> mSend;
};

// Builds one row for each of the ten kinds of request. The texts are matched literally, and the
// name in the body line is not always the one in the error line: configuration uses
// ConfigurationRequestCallback in one and ConfigurationRequestFinished in the other. Renaming
// either text means changing its row.
std::vector<HandlerCase> ThrowingHandlers() {
    // Static because the rows outlive this function. The action lambda uses the address of this
    // object when it runs, and a local object would be gone by then.
    static const CP::ActionRequest action;
    // Accepts whatever arguments a callback type passes, so one lambda serves all ten rows. Each
    // row holds its own copy through the [=] capture.
    auto thrower = [](auto&&...) { throw std::runtime_error("boom-7"); };
    return {
        {nullptr, "CommunicationError.ActionRequestCallback: Callback error [", LogLevel::Error,
         [=](CM& c) { return c.SendActionNotification(&action, thrower) != 0; }},
        {"CommunicationsManager.AssetRequestCallback: [",
         "CommunicationError.AssetRequestCallback: Callback error [", LogLevel::Error,
         [=](CM& c) { return c.SendAssetLocationRequestUsingUserState("3101", thrower) != 0; }},
        {"CommunicationsManager.AssetSearchRequestCallback: [",
         "CommunicationError.AssetSearchRequestCallback: Callback error [", LogLevel::Warning,
         [=](CM& c) { return c.SendAssetSearchRequestUsingUserState("Ball", thrower) != 0; }},
        {"CommunicationsManager.ConfigurationRequestCallback: [",
         "CommunicationError.ConfigurationRequestFinished: Callback error [", LogLevel::Error,
         [=](CM& c) { return c.SendConfigurationRequestUsingUserState("501", thrower); }},
        {nullptr, "CommunicationError.LoginRequestCallback: Callback error [", LogLevel::Error,
         [=](CM& c) { return c.SendLoginRequest("u", "pw-long-enough", thrower); }},
        {nullptr, "CommunicationError.LogoutNotificationCallback: Callback error [", LogLevel::Error,
         [=](CM& c) { return c.SendLogoutNotification(thrower) != 0; }},
        {"CommunicationsManager.PracticePlanProfileRequestCallback: [",
         "CommunicationError.PracticePlanProfileRequestFinished: Callback error [", LogLevel::Error,
         [=](CM& c) { return c.SendPracticePlanRequestUsingUserState("4001", thrower); }},
        {"CommunicationsManager.TeamsProfileRequestCallback: [",
         "CommunicationError.OnTeamProfileRequestFinished: Callback error [", LogLevel::Error,
         [=](CM& c) { return c.SendTeamProfileRequestUsingUserState("2001", thrower); }},
        {nullptr, "CommunicationError.UserMeRequestCallback: Callback error [", LogLevel::Error,
         [=](CM& c) { return c.SendUserMeRequestUsingUserState(thrower); }},
        {"CommunicationsManager.UserProfileRequestFinished: [",
         "CommunicationError.UserProfileRequestCallback: Callback error [", LogLevel::Error,
         [=](CM& c) { return c.SendUserProfileRequestUsingUserState("1001", thrower); }},
    };
}

// Keeps the level of every line, which MemoryLogSink does not.
class LevelSink : public LogSink {
public:
    // The text is copied into a string because the view need not stay valid after the call, and
    // the lines are read later.
    void Write(LogLevel level, std::string_view line) override {
        mLines.push_back({level, std::string(line)});
    }
    std::vector<std::pair<LogLevel, std::string>> mLines;
};

// An exception thrown by a caller's callback must be caught in the handler and end up in the log.
// If it escaped, it would leave through the frame call in Answer and fail the test.
TEST_F(CommunicationManagerTest, SixRepliesLogTheirBodyAndEveryFailingCallbackIsLoggedByItsHandler) {
    const std::string body = R"({"name":"logged-body-marker"})";
    for (const HandlerCase& c : ThrowingHandlers()) {
        SCOPED_TRACE(c.mCallbackError);
        // A new sink for each row, so a line logged for an earlier request cannot satisfy the
        // checks of a later one. The shared pointer keeps the lines readable after the sink has
        // been removed from the log.
        auto sink = std::make_shared<LevelSink>();
        Log::AddSink(sink);
        // The users-me row comes after the sign-out row and needs a token that is not blank. It is
        // still sent, so an answered sign-out does not by itself clear the session's token.
        ASSERT_TRUE(c.mSend(mApp.Comms()));
        // The same body goes to all handlers, although it suits few of them. A reply without the
        // expected members still reaches the callback, which is what makes it throw.
        Answer(FakeHttpTransport::Reply(200, body));
        Log::RemoveSink(sink);

        bool bodyLogged = false;
        bool errorLogged = false;
        for (const auto& [level, line] : sink->mLines) {
            if (line.find("logged-body-marker") != std::string::npos) {
                bodyLogged = true;
                // A null prefix means this handler must keep its body out of the log, so finding
                // the marker is already a failure. Stopping here also avoids building a string
                // from the null pointer on the next line.
                ASSERT_NE(c.mBodyPrefix, nullptr) << line;
                EXPECT_NE(line.find(std::string(c.mBodyPrefix) + body + "]"), std::string::npos) << line;
            }
            // The full text is the handler's prefix, the exception's own text and a closing
            // bracket, such as "...Callback error [boom-7]". The search ignores whatever stands
            // before it in the line.
            if (line.find(std::string(c.mCallbackError) + "boom-7]") != std::string::npos) {
                errorLogged = true;
                EXPECT_EQ(level, c.mLevel);
            }
        }
        // Checked in both directions: the six handlers with a prefix must log the body, and the
        // other four must not.
        EXPECT_EQ(bodyLogged, c.mBodyPrefix != nullptr);
        EXPECT_TRUE(errorLogged);
    }
}

// =============================================================================================
// Other operations
// =============================================================================================

TEST_F(CommunicationManagerTest, AssetTypesMapToExtensionsByExactComparison) {
    // The comparison neither ignores case nor trims: "Playbook" and " image" give "unk", although
    // "playbook" and "image" are known. An empty or unknown type gives "unk" as well, so callers
    // always get a usable text.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"audio", "mp3"},    {"document", "doc"}, {"sport", "3pg"},    {"sportconfiguration", "3pc"},
        {"image", "png"},    {"model", "fbx"},    {"playbook", "3px"}, {"technique", "3tx"},
        {"Playbook", "unk"}, {"video", "unk"},    {"", "unk"},         {" image", "unk"},
    };
    for (const auto& [type, extension] : cases)
        EXPECT_EQ(CM::GetAssetExtensionFromFormat(type), extension) << type;
}

TEST_F(CommunicationManagerTest, InternetAvailabilityFollowsThePlatformsReachability) {
    // Both values are tried because a fixed answer would pass one of the two checks.
    Reachability::SetOverride(false);
    EXPECT_FALSE(mApp.Comms().IsInternetAvailable());
    Reachability::SetOverride(true);
    EXPECT_TRUE(mApp.Comms().IsInternetAvailable());
}

// The handlers find the caller's callback through the record stored in the request's tag. These
// requests carry a text, nothing at all, or another handler's record, and each call has to return
// without throwing.
TEST_F(CommunicationManagerTest, AReplyWithoutItsBookkeepingRecordCallsNothing) {
    HttpRequest untagged;
    untagged.mTag = std::string("not a record");
    const HttpResult reply = FakeHttpTransport::Reply(200, "{}");
    CM::AssetRequestCallback(untagged, reply);
    CM::ActionRequestCallback(untagged, reply);
    // A default request has an empty tag, which is a different case from a tag holding the wrong
    // type.
    CM::LoginRequestCallback(HttpRequest(), reply);

    // A record of the wrong kind is not the handler's.
    Received<CP::TeamProfileResponse> team;
    ASSERT_TRUE(mApp.Comms().SendTeamProfileRequestUsingUserState("2001", team.Callback()));
    HttpRequest teamRequest;
    // This is a valid record, but of the team kind, and it is handed to the user profile handler.
    // The handler must go by the type of the record and not merely by the presence of one.
    teamRequest.mTag = std::make_shared<CM::ProcessingTeamRequest>();
    CM::UserProfileRequestCallback(teamRequest, reply);
    EXPECT_EQ(team.mCalls, 0);
}

TEST_F(CommunicationManagerTest, TheStartUpStepReportsTheManager) {
    // The step runs while the fixture's app is alive, so it reports on a manager that has already
    // been set up.
    CommunicationManagerInitializationStep step;
    EXPECT_TRUE(step.Initialize());
    EXPECT_EQ(step.GetSuccessMessage(), "CommunicationManager initialized");
    EXPECT_EQ(step.GetInitializationName(), InitializationStepEnum::CommunicationManager);
}

}  // namespace
}  // namespace kelv
