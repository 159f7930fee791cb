// Feeds arbitrary server replies through the reply mapping. The first byte picks how the exchange
// ended (a status code, or a state without reply); the rest is the body. Every reply handler of the
// server client gets it with its own bookkeeping record, the file mapping of the download queue
// gets it, and the body is read into every record directly. Each caller callback must come exactly
// once with a status its mapping can give, and a text exactly when it failed.

#include "platform/log/Log.h"
#include "server/CommunicationManager.h"
#include "server/CommunicationPackagesJSON.h"
#include "server/DownloadManager.h"
#include "server/ReplyDictionary.h"

#include <any>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

using namespace kelv;

namespace {

using CM = CommunicationManager;
using CS = CM::CommunicationStatus;
using CP = CommunicationPackages;

// The first input byte picks an entry by position, codes first and then states, so inserting or
// reordering entries changes what saved corpus inputs exercise.
constexpr long kCodes[] = {200, 201, 204, 299, 304, 303, 400, 401, 403, 404, 500, 502, 418, 100};
// These endings carry no reply at all: the harness sets neither a status code nor a body for them.
constexpr HttpRequestState kStates[] = {HttpRequestState::Aborted, HttpRequestState::ConnectionTimedOut,
                                        HttpRequestState::ResponseTimedOut, HttpRequestState::Error};

// Aborts directly instead of using assert, so the checks also hold in builds with NDEBUG, and
// libFuzzer records the abort as a crash with its input.
void Check(bool condition) {
    if (!condition) std::abort();
}

// Statuses that a handler run with general set to false may report. NotInitialized is not among
// them, so a handler that passes on a status it never set falls into the default branch and fails
// the check.
bool IsJsonOutcome(CS status) {
    switch (status) {
        case CS::Success:
        case CS::UnknownError:
        case CS::BadRequest:
        case CS::NotLoggedIn:
        case CS::Forbidden:
        case CS::AbortedCommunication:
        case CS::ConnectionTimedOut:
        case CS::ServerReponseTimedOut:
        case CS::ResourceNotFound:
        case CS::UnableToProcessServerResponse:
        case CS::UnknownResponseCode:
            return true;
        default:
            return false;
    }
}

// Hands one result to one handler and checks the single callback it must make. Neither template
// argument can be deduced, so each call names both: Record must be the type the handler looks for
// in the tag, and Response the type its callback takes.
template <class Record, class Response>
void Run(const HttpResult& result, void (*handler)(const HttpRequest&, const HttpResult&), bool general) {
    auto record = std::make_shared<Record>();
    int calls = 0;
    // The lambda captures locals by reference, so the callback has to run inside the handler call,
    // before Run returns.
    record->mUserCallback = [&](CS status, const std::string& statusData, bool display,
                                const std::string& error, const Response& response, const std::any&) {
        ++calls;
        Check(statusData.empty() && display);
        // The general handlers may report anything except BadRequest, even for code 400; the
        // others are held to the list in IsJsonOutcome.
        Check(general ? status != CS::BadRequest : IsJsonOutcome(status));
        // Both sides must agree: success with an error text fails, and so does a failure without
        // one.
        Check((status == CS::Success) == error.empty());
        (void)response.ToString();
    };
    HttpRequest request;
    request.mTag = record;
    handler(request, result);
    // Read straight after the handler returns, so a callback that is dropped or deferred counts as
    // 0 and one made twice as 2; both abort.
    Check(calls == 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static initialiser runs on the first input only, which silences the log for the whole
    // fuzzing process.
    static const bool quiet = [] {
        Log::SetStderrEnabled(false);
        return true;
    }();
    (void)quiet;
    // The selector byte is read below, so an empty input has nothing to offer.
    if (size == 0) return 0;

    HttpResult result;
    // 14 codes and 4 states give 18 choices. Byte 200 leaves remainder 2 and selects code 204;
    // byte 14 selects Aborted, the first state.
    const size_t pick = data[0] % (std::size(kCodes) + std::size(kStates));
    if (pick < std::size(kCodes)) {
        result.mState = HttpRequestState::Finished;
        result.mStatusCode = kCodes[pick];
        // The length is passed explicitly, so zero bytes inside the body survive. A one-byte input
        // gives an empty body.
        result.mBody.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    } else {
        result.mState = kStates[pick - std::size(kCodes)];
    }

    // Every handler receives the same result by const reference, so the order of these calls does
    // not change what each one sees. The first two use the looser general rule.
    Run<CM::ProcessingActionRequest, CP::ActionResponse>(result, &CM::ActionRequestCallback, true);
    Run<CM::ProcessingLogoutNotification, CP::LogoutResponse>(result, &CM::LogoutNotificationCallback, true);
    Run<CM::ProcessingAssetRequest, CP::AssetResponse>(result, &CM::AssetRequestCallback, false);
    Run<CM::ProcessingAssetSearchRequest, CP::AssetSearchResponse>(result, &CM::AssetSearchRequestCallback,
                                                                   false);
    Run<CM::ProcessingConfigurationRequest, CP::ConfigurationResponse>(
        result, &CM::ConfigurationRequestCallback, false);
    Run<CM::ProcessingLoginRequest, CP::AuthenticationResponse>(result, &CM::LoginRequestCallback, false);
    Run<CM::ProcessingPracticePlanRequest, CP::PracticePlanProfileResponse>(
        result, &CM::PracticePlanProfileRequestCallback, false);
    Run<CM::ProcessingTeamRequest, CP::TeamProfileResponse>(result, &CM::TeamsProfileRequestCallback, false);
    Run<CM::ProcessingUserMeRequest, CP::UserMeResponse>(result, &CM::UserMeRequestCallback, false);
    Run<CM::ProcessingUserProfileRequest, CP::UserProfileResponse>(result, &CM::UserProfileRequestCallback,
                                                                   false);
    // The sign-in handler masks every token it reads; keep the mask list from growing run by run.
    Log::ClearSecrets();

    // The file mapping: success only for a success status with bytes.
    auto download = std::make_shared<DownloadManager::DownloadRequest>();
    HttpRequest fileRequest;
    // This tag holds a weak pointer, unlike the shared one in Run. The local download keeps the
    // object alive, so the mapping can still reach it and must return that very object.
    fileRequest.mTag = std::weak_ptr<DownloadManager::DownloadRequest>(download);
    // Starts at a value other than Success, so a mapping that returns true without writing the
    // status fails the comparison below.
    CS status = CS::NotInitialized;
    std::string text;
    DownloadManager::DownloadRequestPtr found;
    const bool fetched =
        DownloadManager::PreProcessDownloadResponse(&fileRequest, &result, status, text, found);
    Check(found == download);
    Check(fetched == (status == CS::Success));
    // Selector byte 0 with nothing after it means code 200 and an empty body, which must not count
    // as fetched.
    Check(!fetched || !result.mBody.empty());
    Check(DownloadManager::ConvertToDownloadStatusFromCommunicationStatus(status) !=
          DownloadManager::DownloadStatus::Unknown);

    // Every reader on the body as a dictionary: what it fills is never blank.
    if (const std::optional<ReplyDictionary> reply = ReplyDictionary::Parse(result.mBody)) {
        // The readers run whatever the status code was, so the body of a 404 is read as well. Each
        // one fills a fresh package.
        CP::TeamProfilePackage team;
        CommunicationPackagesJSON::ReadTeamProfile(*reply, team);
        for (const auto& plan : team.mPracticePlanProfiles) Check(!plan.mPracticePlanID.empty());
        CP::PracticePlanProfilePackage plan;
        CommunicationPackagesJSON::ReadPracticePlanProfile(*reply, plan);
        for (const auto& asset : plan.mPracticePlanAssets) {
            Check(!asset.mAssetID.empty());
            for (const auto& supporting : asset.mSupportingAssets) Check(!supporting.mAssetID.empty());
        }
        CP::AssetSearchPackage search;
        CommunicationPackagesJSON::ReadAssetSearch(*reply, search);
        for (const auto& entry : search.mSearchResults) Check(!entry.mID.empty());
        CP::UserProfilePackage profile;
        CommunicationPackagesJSON::ReadUserProfile(*reply, profile);
        for (const auto& id : profile.mTeamIDs) Check(!id.empty());
        // The readers from here on have no result check; they only have to get through the body
        // without crashing.
        CP::AssetPackage asset;
        CommunicationPackagesJSON::ReadAsset(*reply, asset);
        CP::ConfigurationPackage configuration;
        CommunicationPackagesJSON::ReadConfiguration(*reply, configuration);
        CP::AuthenticationPackage authentication;
        CommunicationPackagesJSON::ReadAuthentication(*reply, authentication);
        CP::UserMePackage me;
        CommunicationPackagesJSON::ReadUserMe(*reply, me);
        std::string value;
        std::vector<ReplyDictionary> list;
        CM::GetStringValueFromKey(&*reply, "name", value);
        CM::GetListOfObjectDictionariesFromKey(&*reply, "searchResults", list);
        (void)(team.ToString().size() + plan.ToString().size() + search.ToString().size());
    }
    return 0;
}
