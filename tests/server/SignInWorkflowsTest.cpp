// The sign-in workflows (own account online and offline, external token, session validation)
// through the real server client and the fake transport.

#include "server/NetworkExternalLoginWorkflow.h"
#include "server/NetworkLoginWorkflow.h"
#include "server/NetworkSessionValidationWorkflow.h"
#include "server/OfflineLoginWorkflow.h"
#include "tests/server/WorkflowTestSupport.h"

#include <any>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kelv {
namespace {

using namespace kelv::testing;
using Type = WorkflowSequence::SequenceType;
using Final = WorkflowSequence::FinalStateEnum;
using SeqError = WorkflowSequence::SequenceError;
using LoginError = LoginWorkflow::ErrorsEnum;
using ExternalError = ExternalLoginWorkflow::ErrorsEnum;
using ValidationError = SessionValidationWorkflow::ErrorsEnum;
using Source = UserSession::AuthenticationSourceEnum;

// Runs the own-account, external and session-validation sign-ins from start to final state against
// scripted server replies. A test scripts its replies, has Make build a workflow and hook its
// callback, sets credentials, a source or a token, and lets StartAndFinish start it and run frames
// until a final state is recorded in Finals. The outcome is then read in three places: the final
// state, the pair of error values from GetFinalStates, and what the session and the remembered
// values hold. Replies must be scripted before the start, and the fixture's one start frame serves
// one run at a time.
constexpr const char* kIssuedToken = "tok-issued-7c1d90aa";
// The offline cases use a password that differs from this one in the last digit only, and the
// online test searches the captured log for this exact text.
constexpr const char* kPassword = "Secret-Pass-4417";

// The configurationID decides which configuration is requested next, so it must match the scripted
// path ending in 501.
const std::string kAuthenticated = std::string(R"({"token":")") + kIssuedToken +
                                   R"(","configurationID":"501","languageCode":"en","userID":"1001"})";
// Carries no token, unlike the authentication reply, and gives the language as fr instead of en,
// so a test can tell which reply filled the session.
const std::string kUserMe = R"({"configurationID":"501","languageCode":"fr","userID":"1001"})";
const std::string kConfiguration = R"({"name":"Club configuration","clubName":"KELV Demo FC","version":"3"})";

// The final states a workflow's callback reported, with the pass (counted from Start) of each.
struct Finals {
    // Grows by one entry per callback, so comparing it with a one-element vector also checks that
    // the workflow had reported just once by then.
    std::vector<Final> mStates;
    // Has the same length and order as mStates, because the callback appends to both.
    std::vector<int> mPasses;
};

// GoogleTest builds a new fixture for each test, so sessions and requests start afresh per test.
// Inside a test that loops over cases they carry over from one round to the next.
class SignInWorkflowsTest : public ::testing::Test {
protected:
    // Family is the interface the test works with, while type selects the concrete workflow behind
    // it. The callback is attached before the workflow is handed out, so no final state can be
    // reported unrecorded.
    template <class Family>
    std::shared_ptr<Family> Make(Type type, Finals& finals) {
        auto workflow = mApp.Create<Family>(type);
        if (!workflow) return nullptr;
        // The callback keeps a reference to finals, which must therefore outlive every call. That
        // is why the looping tests destroy each workflow before its Finals goes out of scope.
        workflow->SetWorkflowFinalStatusCallback(
            [this, &finals](Final final, const std::string& message, bool show, const std::any&) {
                finals.mStates.push_back(final);
                // The frame of the start counts as pass 1: started at frame 10 and reported at
                // frame 13, this gives 13 - 10 + 1 = 4.
                finals.mPasses.push_back(mApp.Frame() - mStartFrame + 1);
                // Holds for each reported state, failures included: these workflows hand over no
                // message and ask for nothing to be shown.
                EXPECT_TRUE(message.empty());
                EXPECT_FALSE(show);
            });
        return workflow;
    }
    // A failed ASSERT in here returns from this helper only; the calling test goes on with its own
    // checks.
    template <class Family>
    void StartAndFinish(const std::shared_ptr<Family>& workflow, Finals& finals,
                        SeqError expected = SeqError::None) {
        ASSERT_NE(workflow, nullptr);
        // The run goes on even when Start is expected to return an error, because an incompletely
        // configured workflow still reports its final state through the callback.
        EXPECT_EQ(workflow->Start(), expected);
        // Must be set before any frame runs, since the callback subtracts it to get the pass.
        mStartFrame = mApp.Frame();
        // The limit of 60 makes a workflow that never reports fail here and not hang the test.
        ASSERT_TRUE(mApp.RunUntil([&] { return !finals.mStates.empty(); }, 60));
    }
    // Matches by substring, so a path is enough and the host can be left out. The result points at
    // the transport's record and is null when nothing matched, so callers assert it first.
    const FakeHttpTransport::Sent* LastSent(const std::string& part) {
        const FakeHttpTransport::Sent* found = nullptr;
        for (const auto& sent : mApp.App().Fake().Requests()) {
            // The loop does not stop at a match, so a later request to the same path replaces an
            // earlier one.
            if (sent.mUrl.find(part) != std::string::npos) found = &sent;
        }
        return found;
    }
    UserSession& Current() { return *mApp.User().GetCurrentSession(); }
    // A flagged save is written at the next per-frame update.
    bool SavedSessionWritten() {
        // Looks only at whether the file exists, not at what it contains.
        return std::filesystem::exists(mApp.App().DataPath() + "/" +
                                       std::string(UserState::SecureUserSessionStorageName));
    }

    WorkflowApp mApp;
    // Shared by the callbacks of all workflows a test makes, and overwritten by each
    // StartAndFinish.
    int mStartFrame = 0;
};

// =============================================================================================
// Own account, online
// =============================================================================================

TEST_F(SignInWorkflowsTest, AnOwnAccountSignInFillsTheSessionAndRemembersTheToken) {
    // Installed before the workflow exists so that the lines of the whole run are captured.
    LogCapture log;
    // User 999 with language de differs from the reply's 1001 and en, which is what makes both
    // change flags come out true below.
    mApp.User().GetSavedSession()->GetAuthenticationPackage().mUserID = "999";
    mApp.User().GetSavedSession()->GetAuthenticationPackage().mLanguageCode = "de";
    mApp.Server().Api("/authenticate", 200, kAuthenticated);
    mApp.Server().Api("/configurations/501", 200, kConfiguration);

    Finals finals;
    auto workflow = Make<LoginWorkflow>(Type::NetworkLogin, finals);
    workflow->SetCredentials("coach@example.com", kPassword);
    // Checked before the run, so that the file found afterwards must have been written by this
    // sign-in.
    ASSERT_FALSE(SavedSessionWritten());
    StartAndFinish(workflow, finals);

    EXPECT_EQ(finals.mStates, std::vector<Final>{Final::SuccessfulEndOfWorkflow});
    // Both start as Unknown, a value no expectation uses, so a value GetFinalStates failed to
    // write would show up.
    LoginError authentication = LoginError::Unknown, configuration = LoginError::Unknown;
    workflow->GetFinalStates(authentication, configuration);
    EXPECT_EQ(authentication, LoginError::LoginSuccessful);
    EXPECT_EQ(configuration, LoginError::SuccessfullyRetrievedConfiguration);
    EXPECT_EQ(Current().GetAuthenticationToken(), kIssuedToken);
    EXPECT_EQ(Current().GetUserID(), "1001");
    EXPECT_EQ(Current().GetConfigurationPackage().mClubName, "KELV Demo FC");
    // The token and the change flags are read through the network class. The cast also proves that
    // the requested type produced that class.
    auto* network = dynamic_cast<NetworkLoginWorkflow*>(workflow.get());
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(network->GetAuthenticationToken(), kIssuedToken);
    EXPECT_TRUE(network->HasUserChanged());
    EXPECT_TRUE(network->HasUserLanguageChanged());
    EXPECT_EQ(mApp.User().GetRememberMeAuthenticationToken(), kIssuedToken);
    EXPECT_TRUE(SavedSessionWritten());

    // The configuration request follows the authentication, so its header shows whether the new
    // token was already in use by then. The header value is the bare token without a scheme word
    // in front.
    const auto* configurationRequest = LastSent("/configurations/501");
    ASSERT_NE(configurationRequest, nullptr);
    const HttpHeader* authorization = configurationRequest->FindHeader("Authorization");
    ASSERT_NE(authorization, nullptr);
    EXPECT_EQ(authorization->mValue, kIssuedToken) << "the configuration is asked for with the new token";
    // Neither the password that was sent nor the token that came back may appear in any captured
    // line.
    for (const std::string& line : log->Lines()) {
        EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
        EXPECT_EQ(line.find(kIssuedToken), std::string::npos) << line;
    }
}

TEST_F(SignInWorkflowsTest, AnAuthenticationThatFailsEndsTheRunWithoutAskingForTheConfiguration) {
    struct Case {
        const char* mName;
        long mStatus;
        std::string mBody;
        LoginError mAuthentication;
    };
    // A reply with status 200 does not have to be a success: a token of one blank counts as
    // refused credentials, and a body that is not JSON counts as a communication error, like
    // status 500.
    const Case cases[] = {
        {"wrong credentials", 401, "{}", LoginError::InvalidLoginCredentials},
        {"no token in the reply", 200, R"({"configurationID":"501","userID":"1001","token":" "})",
         LoginError::InvalidLoginCredentials},
        {"server error", 500, "{}", LoginError::CommunicationError},
        {"not JSON", 200, "<html>", LoginError::CommunicationError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        mApp.Server().Api("/authenticate", c.mStatus, c.mBody);
        Finals finals;
        auto workflow = Make<LoginWorkflow>(Type::NetworkLogin, finals);
        workflow->SetCredentials("coach@example.com", kPassword);
        StartAndFinish(workflow, finals);
        EXPECT_EQ(finals.mStates, std::vector<Final>{Final::UnableToCompleteWorkflow});
        LoginError authentication = LoginError::Unknown, configuration = LoginError::Unknown;
        workflow->GetFinalStates(authentication, configuration);
        EXPECT_EQ(authentication, c.mAuthentication);
        // None says that the configuration step was not reached. The variable started as Unknown,
        // so the workflow itself has set this value.
        EXPECT_EQ(configuration, LoginError::None);
        mApp.Destroy(workflow);
    }
    // Stands after the loop and so covers all four runs. The blank-token case matters most here,
    // as its reply does name configuration 501.
    EXPECT_TRUE(mApp.Sent("/configurations/").empty());
}

TEST_F(SignInWorkflowsTest, ASignInWithoutConfigurationIdentifierEndsUndetermined) {
    // Token and user are present and only configurationID is left out, so there is nothing to
    // build the configuration request from.
    mApp.Server().Api("/authenticate", 200,
                      std::string(R"({"token":")") + kIssuedToken + R"(","userID":"1001"})");
    Finals finals;
    auto workflow = Make<LoginWorkflow>(Type::NetworkLogin, finals);
    workflow->SetCredentials("coach@example.com", kPassword);
    StartAndFinish(workflow, finals);
    // The run still ends and reports, but neither as a success nor as a failed sign-in.
    EXPECT_EQ(finals.mStates, std::vector<Final>{Final::NotDetermined});
    EXPECT_TRUE(mApp.Sent("/configurations/").empty());
}

// The configuration reply's outcome in each family, as the family's own enumeration values.
TEST_F(SignInWorkflowsTest, EachFamilyMapsTheConfigurationReplyWithItsOwnValues) {
    struct Case {
        long mStatus;
        LoginError mLogin;
        ExternalError mExternal;
        ValidationError mValidation;
    };
    // The families part ways at 401 only: the own-account login calls it an invalid token, the
    // other two a communication error. With 404 all three say the configuration could not be
    // retrieved.
    const Case cases[] = {
        {200, LoginError::SuccessfullyRetrievedConfiguration,
         ExternalError::SuccessfullyRetrievedConfiguration,
         ValidationError::SuccessfullyRetrievedConfiguration},
        {404, LoginError::UnableToRetrieveConfiguration, ExternalError::UnableToRetrieveConfiguration,
         ValidationError::UnableToRetrieveConfiguration},
        {401, LoginError::InvalidAuthenticationToken, ExternalError::CommunicationError,
         ValidationError::CommunicationError},
        {500, LoginError::CommunicationError, ExternalError::CommunicationError,
         ValidationError::CommunicationError},
    };
    // The first step of each family gets the same good reply in all rounds, so the configuration
    // status is the only thing that varies. Both replies lead to configuration 501.
    mApp.Server().Api("/authenticate", 200, kAuthenticated);
    mApp.Server().Api("/users/me", 200, kUserMe);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mStatus);
        mApp.Server().Api("/configurations/501", c.mStatus, c.mStatus == 200 ? kConfiguration : "{}");
        {
            Finals finals;
            auto workflow = Make<LoginWorkflow>(Type::NetworkLogin, finals);
            workflow->SetCredentials("coach@example.com", kPassword);
            StartAndFinish(workflow, finals);
            // Success even for 404, 401 and 500: once the user is accepted, a failed configuration
            // shows only in the second error value.
            EXPECT_EQ(finals.mStates, std::vector<Final>{Final::SuccessfulEndOfWorkflow});
            LoginError authentication, configuration;
            workflow->GetFinalStates(authentication, configuration);
            EXPECT_EQ(configuration, c.mLogin);
            mApp.Destroy(workflow);
        }
        {
            Finals finals;
            auto workflow = Make<ExternalLoginWorkflow>(Type::NetworkExternalLogin, finals);
            // Only the source is set, because this family takes its token from the current
            // session.
            workflow->SetAuthenticationSource("TeamSnap");
            StartAndFinish(workflow, finals);
            EXPECT_EQ(finals.mStates, std::vector<Final>{Final::SuccessfulEndOfWorkflow});
            ExternalError userMe, configuration;
            workflow->GetFinalStates(userMe, configuration);
            EXPECT_EQ(userMe, ExternalError::UserMeSuccessful);
            EXPECT_EQ(configuration, c.mExternal);
            mApp.Destroy(workflow);
        }
        {
            Finals finals;
            auto workflow = Make<SessionValidationWorkflow>(Type::NetworkSessionValidataion, finals);
            // This family must be handed its token; without one Start returns
            // IncompleteConfiguration.
            workflow->SetAuthenticationToken(kIssuedToken);
            StartAndFinish(workflow, finals);
            EXPECT_EQ(finals.mStates, std::vector<Final>{Final::SuccessfulEndOfWorkflow});
            ValidationError userMe, configuration;
            workflow->GetFinalStates(userMe, configuration);
            EXPECT_EQ(userMe, ValidationError::UserMeSuccessful);
            EXPECT_EQ(configuration, c.mValidation);
            mApp.Destroy(workflow);
        }
    }
}

// =============================================================================================
// Own account, offline
// =============================================================================================

TEST_F(SignInWorkflowsTest, AnOfflineSignInComparesTheCredentialsWithTheSavedOnes) {
    // The offline workflow has no server to ask, so these remembered values must be in place
    // before the first run.
    mApp.User().SetRememberMeUsername("coach@example.com");
    mApp.User().SetRememberMePassword(kPassword);
    struct Case {
        const char* mName;
        std::string mUsername, mPassword;
        Final mFinal;
        LoginError mAuthentication;
    };
    // Name and password must both match: each failing case changes just one of them.
    const Case cases[] = {
        {"right credentials", "coach@example.com", kPassword, Final::SuccessfulEndOfWorkflow,
         LoginError::LoginSuccessful},
        {"other password", "coach@example.com", "Secret-Pass-4418", Final::UnableToCompleteWorkflow,
         LoginError::InvalidLoginCredentials},
        {"other user", "assistant@example.com", kPassword, Final::UnableToCompleteWorkflow,
         LoginError::InvalidLoginCredentials},
    };
    mApp.User().SetWorkingOnline(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        Finals finals;
        auto workflow = Make<LoginWorkflow>(Type::OfflineLogin, finals);
        workflow->SetCredentials(c.mUsername, c.mPassword);
        StartAndFinish(workflow, finals);
        EXPECT_EQ(finals.mStates, std::vector<Final>{c.mFinal});
        LoginError authentication, configuration;
        workflow->GetFinalStates(authentication, configuration);
        EXPECT_EQ(authentication, c.mAuthentication);
        mApp.Destroy(workflow);
    }
    // Covers all rounds: an offline sign-in sends no request, whether it succeeds or fails.
    EXPECT_TRUE(mApp.Sent().empty());
}

TEST_F(SignInWorkflowsTest, AnOfflineTokenSignInNeedsTheRememberedTokenOfTheLastSource) {
    struct Case {
        const char* mName;
        Source mSource;
        std::string mOwnToken, mExternalToken;
        Final mFinal;
    };
    // The last source decides which remembered token counts: the own account needs the own token,
    // a partner the external one. An own token does not help a partner, and without a source even
    // both tokens together fail.
    const Case cases[] = {
        {"own account with its token", Source::Kelv, "tok-own", "", Final::SuccessfulEndOfWorkflow},
        {"partner with only an own token", Source::TeamSnap, "tok-own", "", Final::UnableToCompleteWorkflow},
        {"partner with its token", Source::SportsEngine, "", "tok-partner", Final::SuccessfulEndOfWorkflow},
        {"no source", Source::None, "tok-own", "tok-partner", Final::UnableToCompleteWorkflow},
    };
    mApp.User().SetWorkingOnline(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // All three values are set anew in each round, empty ones included, so a token from the
        // round before cannot let a case succeed.
        mApp.User().SetLastAuthenticationSource(c.mSource);
        mApp.User().SetRememberMeAuthenticationToken(c.mOwnToken);
        mApp.User().SetRememberExternalAuthenticationToken(c.mExternalToken);
        Finals finals;
        auto workflow = Make<LoginWorkflow>(Type::OfflineLogin, finals);
        // Without this call the workflow compares name and password, as in the test above.
        workflow->SetLoginMode(LoginWorkflow::LoginModeEnum::AuthenticationToken);
        StartAndFinish(workflow, finals);
        EXPECT_EQ(finals.mStates, std::vector<Final>{c.mFinal});
        if (c.mFinal == Final::SuccessfulEndOfWorkflow) {
            // The report comes when the frame counter stands 3 past the start, hence pass 3 + 1 =
            // 4.
            EXPECT_EQ(finals.mPasses, std::vector<int>{4});
            LoginError authentication, configuration;
            workflow->GetFinalStates(authentication, configuration);
            EXPECT_EQ(configuration, LoginError::SuccessfullyRetrievedConfiguration)
                << "the saved configuration serves, even an empty one";
        }
        mApp.Destroy(workflow);
    }
}

// =============================================================================================
// External token and session validation
// =============================================================================================

TEST_F(SignInWorkflowsTest, AnExternalSignInTakesTheUserFromUsersMeAndKeepsTheSessionToken) {
    // The session gets its token before the run. The users-me reply contains none, so finding this
    // token afterwards shows that the workflow kept it.
    mApp.App().SignIn("tok-partner-55e1");
    // Set before the run, because the token is expected among the remembered values once the
    // sign-in has succeeded.
    mApp.Preferences().SetRememberExternalAuthenticationTokenBetweenSessions(true);
    mApp.Server().Api("/users/me", 200, kUserMe);
    mApp.Server().Api("/configurations/501", 200, kConfiguration);
    Finals finals;
    auto workflow = Make<ExternalLoginWorkflow>(Type::NetworkExternalLogin, finals);
    workflow->SetAuthenticationSource("TeamSnap");
    StartAndFinish(workflow, finals);

    EXPECT_EQ(finals.mStates, std::vector<Final>{Final::SuccessfulEndOfWorkflow});
    std::string source, token;
    workflow->GetAuthenticationSourceAndToken(source, token);
    EXPECT_EQ(source, "TeamSnap");
    EXPECT_EQ(token, "tok-partner-55e1");
    EXPECT_EQ(Current().GetAuthenticationToken(), "tok-partner-55e1");
    EXPECT_EQ(Current().GetUserID(), "1001");
    EXPECT_EQ(Current().GetAuthenticationPackage().mLanguageCode, "fr");
    // This is the external slot, the same one an offline token sign-in reads when the last source
    // is a partner.
    EXPECT_EQ(mApp.User().GetRememberExternalAuthenticationToken(), "tok-partner-55e1");
    EXPECT_TRUE(SavedSessionWritten());
    // A cast to a reference throws when the type does not fit, which GoogleTest reports as a
    // failure, so no null check is needed.
    EXPECT_TRUE(dynamic_cast<NetworkExternalLoginWorkflow&>(*workflow).HasUserLanguageChanged());
}

TEST_F(SignInWorkflowsTest, AnExternalTokenTheServerRefusesOrCannotSendEndsTheRun) {
    // The server's refusal comes first and ends as a failed workflow with an invalid token; the
    // second run never reaches the server and ends undetermined.
    mApp.Server().Api("/users/me", 401, "{}");
    {
        Finals finals;
        auto workflow = Make<ExternalLoginWorkflow>(Type::NetworkExternalLogin, finals);
        StartAndFinish(workflow, finals);
        EXPECT_EQ(finals.mStates, std::vector<Final>{Final::UnableToCompleteWorkflow});
        ExternalError userMe, configuration;
        workflow->GetFinalStates(userMe, configuration);
        EXPECT_EQ(userMe, ExternalError::InvalidAuthenticationToken);
        mApp.Destroy(workflow);
    }
    mApp.User().SetWorkingOnline(false);  // the users-me request is refused
    Finals finals;
    auto workflow = Make<ExternalLoginWorkflow>(Type::NetworkExternalLogin, finals);
    StartAndFinish(workflow, finals);
    EXPECT_EQ(finals.mStates, std::vector<Final>{Final::NotDetermined});
    // The one request belongs to the first run; the offline run adds none.
    EXPECT_EQ(mApp.Sent("/users/me").size(), 1u);
}

TEST_F(SignInWorkflowsTest, ASessionValidationSendsItsOwnTokenAndWithoutOneEndsAtTheSecondPass) {
    {
        Finals finals;
        auto workflow = Make<SessionValidationWorkflow>(Type::NetworkSessionValidataion, finals);
        // No token was set, so Start already returns the error, yet the callback follows one frame
        // later, which is pass 2.
        StartAndFinish(workflow, finals, SeqError::IncompleteConfiguration);
        EXPECT_EQ(finals.mStates, std::vector<Final>{Final::WorkflowIncomplete});
        EXPECT_EQ(finals.mPasses, std::vector<int>{2});
        EXPECT_TRUE(mApp.Sent().empty());
        mApp.Destroy(workflow);
    }
    // Scripted only now, as the run above must not send anything.
    mApp.Server().Api("/users/me", 401, "{}");
    Finals finals;
    auto workflow = Make<SessionValidationWorkflow>(Type::NetworkSessionValidataion, finals);
    // Given to the workflow and not to the session, so the header checked below can only have it
    // from here.
    workflow->SetAuthenticationToken("tok-remembered-0b2f");
    StartAndFinish(workflow, finals);
    EXPECT_EQ(finals.mStates, std::vector<Final>{Final::UnableToCompleteWorkflow});
    ValidationError userMe, configuration;
    workflow->GetFinalStates(userMe, configuration);
    EXPECT_EQ(userMe, ValidationError::InvalidAuthenticationToken);
    const auto* sent = LastSent("/users/me");
    ASSERT_NE(sent, nullptr);
    ASSERT_NE(sent->FindHeader("Authorization"), nullptr);
    EXPECT_EQ(sent->FindHeader("Authorization")->mValue, "tok-remembered-0b2f");
}

}  // namespace
}  // namespace kelv
