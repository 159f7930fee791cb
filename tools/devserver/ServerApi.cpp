/*
 * Answers the server's HTTP requests from the fixture store, apart from any socket handling: a
 * parsed request goes in, a complete response comes out. Handle picks the area by path, and the
 * API area then checks address, method and sign-in before it builds a JSON reply. Authenticate
 * issues the tokens that the later calls and the file downloads must present, and logout withdraws
 * them. The tokens, the list of those issued and the base address are shared between threads and
 * are touched only under mMutex. The echo area returns the request itself, with secrets masked.
 */
#include "tools/devserver/ServerApi.h"

#include <sys/random.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/net/Url.h"

namespace kelv::devserver {

namespace {

using ordered = nlohmann::ordered_json;
using nlohmann::json;

// The sizes are compared first because std::equal with a single iterator for `b` would otherwise
// read past its end. The casts matter too: tolower is undefined for negative char values.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Text that is not valid UTF-8 would make dump throw. The replace handler writes the replacement
// character instead, so strings taken from a request can always be sent back.
std::string Dump(const ordered& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

DevResponse Json(int status, const ordered& value) {
    DevResponse response;
    response.mStatus = status;
    response.mBody = Dump(value);
    return response;
}

DevResponse Error(int status, std::string_view text) {
    return Json(status, ordered{{"error", std::string(text)}});
}

DevResponse Empty(int status) {
    DevResponse response;
    response.mStatus = status;
    response.mContentType = "text/plain";
    return response;
}

// Runs over the longer of the two texts and gathers the differences without stopping early, so the
// time does not show how many leading characters were right.
bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // The length has to count separately: missing characters are read as 0, so a text and the same
    // text with a zero byte at its end would otherwise compare equal.
    unsigned char difference = a.size() == b.size() ? 0 : 1;
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        difference |= static_cast<unsigned char>(x ^ y);
    }
    return difference == 0;
}

// 24 random bytes from the kernel, written as 48 hex digits. The token thus needs no escaping in a
// header or a query.
std::string NewToken() {
    unsigned char bytes[24] = {};
    size_t filled = 0;
    while (filled < sizeof(bytes)) {
        const ssize_t got = getrandom(bytes + filled, sizeof(bytes) - filled, 0);
        // getrandom may be interrupted or deliver fewer bytes than asked for. The loop tries again
        // and continues after the bytes it already has, so no part of the token stays at its
        // initial zeros.
        if (got <= 0) continue;
        filled += static_cast<size_t>(got);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        // High half first: the byte 0xAF becomes "af".
        token.push_back(kHex[b >> 4]);
        token.push_back(kHex[b & 0x0F]);
    }
    return token;
}

bool IsPackedActionTime(const std::string& text) {
    // yyyyMMddTHHmmssZ
    if (text.size() != 16 || text[8] != 'T' || text[15] != 'Z') return false;
    // Checks the shape only: digits everywhere but at the 'T' and the closing 'Z'. Whether the
    // digits make a real date or time is not looked at.
    for (size_t i = 0; i < 15; ++i) {
        if (i == 8) continue;
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// The codes are matched exactly, including upper and lower case.
bool IsActionCode(const std::string& code) {
    static const char* const kCodes[] = {"Unknown",    "DidSomething", "LoggedIn",  "LoggedOff",
                                         "OpenedFile", "ClosedFile",   "ViewedFile"};
    return std::any_of(std::begin(kCodes), std::end(kCodes), [&](const char* c) { return code == c; });
}

// Splits "/a/b/c" into decoded segments; false for a malformed escape, an empty, "." or ".." segment.
bool SplitSegments(std::string_view path, std::vector<std::string>& segments) {
    segments.clear();
    // Nothing after the base address is well formed and gives no segments; Api then finds no
    // pattern that fits and answers 404.
    if (path.empty()) return true;
    size_t start = 0;
    // `<=` lets a slash at the end count: for "teams/" the second round starts at 6, the length,
    // finds an empty segment and fails. For the same reason callers pass the part after the
    // leading slash, so "teams/7" gives "teams" and "7".
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        const std::string_view raw =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        std::string segment;
        // Splitting comes before decoding, so an escaped slash stays inside its segment. The dot
        // names are compared after decoding, so "%2e%2e" is refused just like "..".
        if (raw.empty() || !PercentDecode(raw, false, segment) || segment == "." || segment == "..")
            return false;
        segments.push_back(std::move(segment));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

}  // namespace

// Header names are compared without regard to case, as HTTP requires. The first match is returned,
// and the pointer leads into the request, so it must not outlive it.
const std::string* DevRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : mHeaders) {
        if (EqualsIgnoringCase(key, name)) return &value;
    }
    return nullptr;
}

// Unlike header names, query names must match exactly, so "Token" is not found as "token".
const std::string* DevRequest::Query(std::string_view name) const {
    for (const auto& [key, value] : mQuery) {
        if (key == name) return &value;
    }
    return nullptr;
}

// Decodes into `out`, which holds only the part before the fault when it returns false. A '+'
// means a space in queries but stands for itself in paths, so the caller chooses with plusIsSpace.
bool PercentDecode(std::string_view text, bool plusIsSpace, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text: "a%4" fails with i = 1, because 1 + 2 is not
            // below the length of 3.
            if (i + 2 >= text.size()) return false;
            auto hex = [](char h) {
                if (h >= '0' && h <= '9') return h - '0';
                if (h >= 'a' && h <= 'f') return h - 'a' + 10;
                if (h >= 'A' && h <= 'F') return h - 'A' + 10;
                return -1;
            };
            const int high = hex(text[i + 1]);
            const int low = hex(text[i + 2]);
            if (high < 0 || low < 0) return false;
            out.push_back(static_cast<char>(high * 16 + low));
            // Steps over the two digits; the loop's own increment steps over the '%'.
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return true;
}

std::string MaskHeaderValue(std::string_view name, std::string_view value) {
    for (const char* secret : {"authorization", "proxy-authorization", "cookie", "set-cookie"}) {
        if (EqualsIgnoringCase(name, secret)) return "***";
    }
    return std::string(value);
}

std::string MaskQueryValue(std::string_view name, std::string_view value) {
    if (EqualsIgnoringCase(name, "token") || EqualsIgnoringCase(name, "password")) return "***";
    return std::string(value);
}

// Makes a body fit to show. A JSON object is written out again with its passwords and tokens
// masked, other short text passes unchanged, and everything else is reduced to its length. Only
// the top-level keys are examined; Echo runs ScrubSecrets on the result, which finds known secrets
// wherever they stand.
std::string MaskBody(std::string_view body) {
    if (body.empty()) return {};
    ordered parsed = ordered::parse(body, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object()) {
        for (auto& [key, value] : parsed.items()) {
            if (EqualsIgnoringCase(key, "password") || EqualsIgnoringCase(key, "token")) value = "***";
        }
        return parsed.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    const bool printable = std::all_of(body.begin(), body.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes from 0x80 up count as printable, so text in UTF-8 is shown and not reduced to a
        // length.
        return b >= 0x20 || c == '\n' || c == '\t' || c == '\r';
    });
    if (printable && body.size() <= 2048) return std::string(body);
    return "<" + std::to_string(body.size()) + " bytes>";
}

std::string ScrubSecrets(std::string text, const std::vector<std::string>& secrets) {
    for (const std::string& secret : secrets) {
        // An empty secret would be found at every position, and the loop below would insert stars
        // without end.
        if (secret.empty()) continue;
        // The search goes on behind the three stars just written. Otherwise a secret made only of
        // stars would match its own replacement again and again.
        for (size_t at = text.find(secret); at != std::string::npos; at = text.find(secret, at + 3)) {
            text.replace(at, secret.size(), "***");
        }
    }
    return text;
}

ServerApi::ServerApi(const FixtureStore& store) : mStore(store) {}

void ServerApi::SetBaseUrl(std::string baseUrl) {
    std::lock_guard lock(mMutex);
    mBaseUrl = std::move(baseUrl);
}

// Returns a copy made under the lock, so the caller can use it while SetBaseUrl runs on another
// thread.
std::string ServerApi::BaseUrl() const {
    std::lock_guard lock(mMutex);
    return mBaseUrl;
}

// Gathers what must not appear in echoed bodies: all fixture passwords and every token issued so
// far. mIssued keeps tokens after logout, so an old one is still scrubbed when a client sends it
// again.
std::vector<std::string> ServerApi::Secrets() const {
    std::vector<std::string> secrets;
    for (const FixtureUser& user : mStore.Users()) secrets.push_back(user.mPassword);
    std::lock_guard lock(mMutex);
    secrets.insert(secrets.end(), mIssued.begin(), mIssued.end());
    return secrets;
}

DevResponse ServerApi::Handle(const DevRequest& request) {
    // The two flags come first, before the path is looked at, so a request marked this way gets
    // its 413 or 400 at any address, even an unknown one.
    if (request.mBodyTooLarge) return Error(413, "The request body is too large.");
    if (request.mQueryMalformed) return Error(400, "The query is malformed.");
    std::vector<std::string> segments;
    const std::string_view path = request.mPath;
    // The slash is part of the test, so a path that merely begins with the same letters as the
    // base is not taken for an API call.
    if (path == kApiBase || path.starts_with(std::string(kApiBase) + "/")) {
        // The 1 skips the slash after the base. For a path that is just the base, that position
        // lies past the end and substr would throw, so it is limited to the length.
        if (!SplitSegments(path.substr(std::min(path.size(), kApiBase.size() + 1)), segments)) {
            return Error(400, "The path is malformed.");
        }
        return Api(request, segments);
    }
    if (path.starts_with("/files/")) {
        // 7 is the length of "/files/", which leaves "identifier/file name" to split.
        if (!SplitSegments(path.substr(7), segments)) return Error(400, "The path is malformed.");
        return File(request, segments);
    }
    if (path == "/echo" || path.starts_with("/echo/")) return Echo(request);
    return Error(404, "There is nothing at this address.");
}

// Finds the signed-in user, or null for an absent, empty or unknown token. The whole header value
// is taken as the token; no scheme word is removed from it.
const FixtureUser* ServerApi::UserOf(const DevRequest& request) const {
    const std::string* token = request.Header("Authorization");
    if (!token || token->empty()) return nullptr;
    // The ID is copied so that the lock can be released before the store is searched: another
    // thread's logout may erase the map entry at that moment.
    std::string userID;
    {
        std::lock_guard lock(mMutex);
        auto it = mTokens.find(*token);
        if (it == mTokens.end()) return nullptr;
        userID = it->second;
    }
    return mStore.FindUser(userID);
}

// Builds an asset's public address. It locks mMutex through BaseUrl, so do not call it while
// holding that lock.
std::string ServerApi::LocationOf(const FixtureAsset& asset) const {
    if (!asset.mHasFile) return asset.mLocation;
    // File takes the address apart again as identifier and file name, so both must stay in this
    // order. The version makes the address change whenever the asset's version does; an asset
    // without one gets "v=0".
    return BaseUrl() + "/files/" + PercentEncode(asset.mID) + "/" + PercentEncode(asset.mFileName) +
           "?v=" + PercentEncode(asset.mVersion.empty() ? "0" : asset.mVersion);
}

namespace {

// A client's text as one log line.
std::string OneLine(std::string text) {
    // Line breaks and other control bytes become spaces, so a user name that contains a line break
    // still fills a single log entry.
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    return text;
}

}  // namespace

// Exchanges a user name and password for a new token. An unknown name and a wrong password get the
// same answer, so the reply does not tell which names exist.
DevResponse ServerApi::Authenticate(const DevRequest& request) {
    const json body = json::parse(request.mBody, nullptr, false);
    if (body.is_discarded() || !body.is_object()) return Error(400, "The request body is not a JSON object.");
    // A field that is absent or not a text reads as empty. Such a sign-in is refused with 401;
    // only a body that is no JSON object gets 400.
    auto text = [&](const char* key) -> std::string {
        auto it = body.find(key);
        return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::string username = text("username");
    const std::string password = text("password");
    const FixtureUser* user = mStore.FindUserByName(username);
    // The password is compared even for an unknown name, so both failures take the same time.
    const bool passwordMatches =
        ConstantTimeEquals(password, user ? user->mPassword : std::string(64, '\x01'));
    if (!user || !passwordMatches || password.empty()) {
        Log::Info(Format("devserver: sign-in refused for [{0}]", OneLine(username)));
        return Error(401, "The user name or password is not valid.");
    }
    const std::string token = NewToken();
    // The token is made known to the log before it is stored or sent, so it is registered before
    // any request can carry it.
    Log::RegisterSecret(token);
    {
        std::lock_guard lock(mMutex);
        // Each sign-in adds a token and leaves the user's earlier ones valid, so one user can be
        // signed in on several devices.
        mTokens[token] = user->mUserID;
        mIssued.push_back(token);
    }
    Log::Info(Format("devserver: signed in [{0}]", OneLine(username)));
    return Json(200, ordered{{"token", token},
                             {"configurationID", user->mConfigurationID},
                             {"languageCode", user->mLanguageCode},
                             {"userID", user->mUserID}});
}

// Handles the API addresses. The checks run in a fixed order: unknown address 404, wrong method
// 405, not signed in 401, and only then what the single address demands.
DevResponse ServerApi::Api(const DevRequest& request, const std::vector<std::string>& segments) {
    const std::string& method = request.mMethod;
    auto is = [&](std::initializer_list<const char*> words) {
        // The number of segments must match exactly: {"users", ""} fits "users/7" but neither
        // "users" nor "users/7/x".
        if (segments.size() != words.size()) return false;
        size_t i = 0;
        for (const char* word : words) {
            if (word[0] != '\0' && segments[i] != word) return false;
            ++i;
        }
        return true;
    };
    // "" in a pattern stands for any one segment.
    const bool known = is({"authenticate"}) || is({"logout"}) || is({"actions"}) || is({"users", ""}) ||
                       is({"teams", ""}) || is({"practiceplans", ""}) || is({"configurations", ""}) ||
                       is({"assets"}) || is({"assets", ""}) || is({"assets", "", "info"});
    if (!known) return Error(404, "There is nothing at this address.");
    // The three POST addresses are listed here and all others take GET. A new address must be
    // added to `known`, and here too if it takes POST.
    const bool post = is({"authenticate"}) || is({"logout"}) || is({"actions"});
    if (method != (post ? "POST" : "GET")) return Error(405, "The method is not allowed here.");

    // Has to come before the sign-in check, since a client has no token yet when it asks for one.
    if (is({"authenticate"})) return Authenticate(request);

    const FixtureUser* user = UserOf(request);
    if (!user) return Error(401, "You are not currently signed in.");

    if (is({"logout"})) {
        const std::string* token = request.Header("Authorization");
        std::lock_guard lock(mMutex);
        // Withdraws only the token that was sent; other sign-ins of the same user go on.
        if (token) mTokens.erase(*token);
        return Empty(200);
    }
    if (is({"actions"})) {
        const json body = json::parse(request.mBody, nullptr, false);
        // Fails for a body that is no JSON object as well as for a missing or wrongly typed field,
        // so all of these end in the same 400.
        auto text = [&](const char* key, std::string& out) {
            if (body.is_discarded() || !body.is_object()) return false;
            auto it = body.find(key);
            if (it == body.end() || !it->is_string()) return false;
            out = it->get<std::string>();
            return true;
        };
        std::string code;
        std::string target;
        std::string when;
        if (!text("actionCode", code) || !text("actionTarget", target) || !text("actionDateTime", when) ||
            !IsActionCode(code) || !IsPackedActionTime(when)) {
            return Error(400, "The usage action is malformed.");
        }
        // The action is checked but not kept; the client learns only that its form was right.
        return Empty(200);
    }
    // Must stand before the general pattern below, which also fits "users/me" and would look for a
    // user whose ID is "me".
    if (is({"users", "me"})) {
        return Json(200, ordered{{"configurationID", user->mConfigurationID},
                                 {"languageCode", user->mLanguageCode},
                                 {"userID", user->mUserID}});
    }
    if (is({"users", ""})) {
        const FixtureUser* wanted = mStore.FindUser(segments[1]);
        if (!wanted) return Error(404, "There is no such user.");
        // Comparing pointers is enough, because both come from FindUser on the same store and
        // equal IDs lead to the same record.
        if (wanted != user) return Error(403, "You may see only your own profile.");
        ordered teams = ordered::array();
        for (const std::string& teamID : user->mTeamIDs) teams.push_back(ordered{{"teamID", teamID}});
        return Json(200, ordered{{"userID", user->mUserID},
                                 {"firstName", user->mFirstName},
                                 {"lastName", user->mLastName},
                                 {"username", user->mUsername},
                                 {"teams", teams}});
    }

    // Writes an asset into a reply as flat fields with a common prefix: "logoImageAsset" gives
    // "logoImageAssetID", "logoImageAssetFileName" and so on.
    auto assetFields = [&](ordered& out, const std::string& prefix, const std::string& assetID) {
        const FixtureAsset* asset = mStore.FindAsset(assetID);
        // An empty reference finds nothing, since every asset has a non-empty ID. The whole group
        // of fields is then left out, not sent empty.
        if (!asset) return;
        out[prefix + "ID"] = asset->mID;
        out[prefix + "FileName"] = asset->mFileName;
        out[prefix + "Type"] = asset->mType;
        out[prefix + "Name"] = asset->mName;
        out[prefix + "Location"] = LocationOf(*asset);
        out[prefix + "Version"] = asset->mVersion;
    };
    auto planAsset = [&](const FixtureAsset& asset) {
        return ordered{{"assetDescription", asset.mDescription},
                       {"assetID", asset.mID},
                       {"assetType", asset.mType},
                       {"assetFileName", asset.mFileName},
                       {"assetName", asset.mName},
                       {"assetLocation", LocationOf(asset)},
                       {"assetVersion", asset.mVersion}};
    };
    // Users own no plans directly. A plan is theirs when at least one of their teams lists it.
    auto userHasPlan = [&](const std::string& planID) {
        for (const std::string& teamID : user->mTeamIDs) {
            const FixtureTeam* team = mStore.FindTeam(teamID);
            if (team && std::find(team->mPracticePlanIDs.begin(), team->mPracticePlanIDs.end(), planID) !=
                            team->mPracticePlanIDs.end()) {
                return true;
            }
        }
        return false;
    };

    if (is({"teams", ""})) {
        const FixtureTeam* team = mStore.FindTeam(segments[1]);
        if (!team) return Error(404, "There is no such team.");
        // Membership is tested after existence, so an unknown team gives 404 and another user's
        // team gives 403.
        if (std::find(user->mTeamIDs.begin(), user->mTeamIDs.end(), team->mID) == user->mTeamIDs.end()) {
            return Error(403, "You are not a member of this team.");
        }
        ordered reply{{"teamID", team->mID}};
        // Copies whatever texts the fixture gave, under their own names; the sorted map decides
        // their order.
        for (const auto& [key, value] : team->mTexts) reply[key] = value;
        assetFields(reply, "logoImageAsset", team->mLogoImageAssetID);
        assetFields(reply, "sportAsset", team->mSportAssetID);
        assetFields(reply, "sportConfigurationAsset", team->mSportConfigurationAssetID);
        ordered plans = ordered::array();
        for (const std::string& planID : team->mPracticePlanIDs) {
            // Stays empty when the plan has no "version" text, so the field is present for every
            // plan.
            std::string version;
            if (const FixturePracticePlan* plan = mStore.FindPracticePlan(planID)) {
                if (auto it = plan->mTexts.find("version"); it != plan->mTexts.end()) version = it->second;
            }
            plans.push_back(ordered{{"practicePlanID", planID}, {"practicePlanVersion", version}});
        }
        reply["practicePlans"] = plans;
        return Json(200, reply);
    }
    if (is({"practiceplans", ""})) {
        const FixturePracticePlan* plan = mStore.FindPracticePlan(segments[1]);
        if (!plan) return Error(404, "There is no such practice plan.");
        if (!userHasPlan(plan->mID)) return Error(403, "This practice plan belongs to another team.");
        ordered reply{{"practicePlanID", plan->mID}};
        for (const auto& [key, value] : plan->mTexts) reply[key] = value;
        ordered assets = ordered::array();
        for (const FixturePlanEntry& entry : plan->mEntries) {
            const FixtureAsset* asset = mStore.FindAsset(entry.mAssetID);
            if (!asset) continue;
            // The fields of the entry's main asset come first, then its supporting assets are
            // nested inside the same object, as an empty list when there are none.
            ordered item = planAsset(*asset);
            ordered supporting = ordered::array();
            for (const std::string& id : entry.mSupportingAssetIDs) {
                if (const FixtureAsset* support = mStore.FindAsset(id))
                    supporting.push_back(planAsset(*support));
            }
            item["supportingAssets"] = supporting;
            assets.push_back(item);
        }
        reply["practicePlanAssets"] = assets;
        return Json(200, reply);
    }
    if (is({"configurations", ""})) {
        const FixtureConfiguration* configuration = mStore.FindConfiguration(segments[1]);
        if (!configuration) return Error(404, "There is no such configuration.");
        // Users see only the configuration named in their own record, and the sign-in reply gives
        // them its ID.
        if (configuration->mID != user->mConfigurationID)
            return Error(403, "This configuration is another club's.");
        ordered reply{{"configurationID", configuration->mID}};
        for (const auto& [key, value] : configuration->mTexts) reply[key] = value;
        assetFields(reply, "clubImageAsset", configuration->mClubImageAssetID);
        return Json(200, reply);
    }
    auto assetReply = [&](const FixtureAsset& asset) {
        return ordered{{"ID", asset.mID},
                       {"name", asset.mName},
                       {"type", asset.mType},
                       {"fileName", asset.mFileName},
                       {"version", asset.mVersion},
                       {"location", LocationOf(asset)},
                       {"description", asset.mDescription}};
    };
    if (is({"assets"})) {
        const std::string* name = request.Query("name");
        if (!name || name->empty()) return Error(400, "A search needs a name.");
        // The search finds the text anywhere in the name and ignores case: "ball" finds
        // "Football". No match is still a success, with an empty list.
        const std::string wanted = Lower(*name);
        ordered results = ordered::array();
        for (const FixtureAsset& asset : mStore.Assets()) {
            if (Lower(asset.mName).find(wanted) != std::string::npos) results.push_back(assetReply(asset));
        }
        return Json(200, ordered{{"searchResults", results}});
    }
    if (is({"assets", ""}) || is({"assets", "", "info"})) {
        const FixtureAsset* asset = mStore.FindAsset(segments[1]);
        // The body is checked before the asset's existence, so a request without it gets 400 even
        // for an unknown asset. The "info" address gives the same reply without asking for a body.
        if (is({"assets", ""})) {
            // The location request carries {"ID": identifier} as a GET body; its absence is a client fault.
            const json body = json::parse(request.mBody, nullptr, false);
            auto id = body.is_object() ? body.find("ID") : body.end();
            if (body.is_discarded() || !body.is_object() || id == body.end() || !id->is_string() ||
                id->get<std::string>() != segments[1]) {
                return Error(400, "The location request needs the body {\"ID\": identifier}.");
            }
        }
        if (!asset) return Error(404, "There is no such asset.");
        return Json(200, assetReply(*asset));
    }
    return Error(404, "There is nothing at this address.");
}

// Serves an asset's bytes to any signed-in user. The token may come in the query, so a bare
// address is enough for a player that cannot set headers.
DevResponse ServerApi::File(const DevRequest& request, const std::vector<std::string>& segments) {
    if (request.mMethod != "GET") return Error(405, "The method is not allowed here.");
    // The token may come in the query, in the header, or both; every one given must be valid.
    const std::string* queryToken = request.Query("token");
    const std::string* headerToken = request.Header("Authorization");
    if (!queryToken && !headerToken) return Error(401, "You are not currently signed in.");
    // A good token in one place does not make up for a bad one in the other. Each check takes the
    // lock anew and releases it at the end of its round.
    for (const std::string* token : {queryToken, headerToken}) {
        if (!token) continue;
        std::lock_guard lock(mMutex);
        if (!mTokens.contains(*token)) return Error(401, "You are not currently signed in.");
    }
    // Comes after the token check, so a caller who is not signed in gets 401 and never learns
    // whether a file exists.
    if (segments.size() != 2) return Error(404, "There is no such file.");
    const FixtureAsset* asset = mStore.FindAsset(segments[0]);
    // The name in the address must be the asset's own file name, so each file has just one path.
    if (!asset || !asset->mHasFile || asset->mFileMissing || asset->mFileName != segments[1]) {
        return Error(404, "There is no such file.");
    }
    DevResponse response;
    response.mContentType = asset->mContentType;
    response.mBody = asset->mBytes;
    return response;
}

// Needs no sign-in: a client can see how its request arrived before it holds a token.
DevResponse ServerApi::Echo(const DevRequest& request) const {
    ordered query = ordered::object();
    // Assigning by key means that a name given twice shows its last value.
    for (const auto& [key, value] : request.mQuery) query[key] = MaskQueryValue(key, value);
    ordered headers = ordered::object();
    // Names are written in lower case, so a client can look them up without knowing how they were
    // sent.
    for (const auto& [key, value] : request.mHeaders) headers[Lower(key)] = MaskHeaderValue(key, value);
    return Json(200, ordered{{"method", request.mMethod},
                             {"path", request.mPath},
                             {"query", query},
                             {"headers", headers},
                             {"body", ScrubSecrets(MaskBody(request.mBody), Secrets())}});
}

}  // namespace kelv::devserver
