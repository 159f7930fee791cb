/*
 * Turns a folder's fixtures.json into the linked records the server answers from. Load parses the
 * whole file first, then reads the five lists one after another, each through a lambda that fills
 * one record and appends it to a member list. Only when all the lists are in does it check the
 * references between them, so records may name others that stand later in the file. The helpers
 * report a problem by returning false with a text that says where it is, such as "teams[2].name",
 * and the first problem ends the load. The Find methods search the finished lists and hand out
 * pointers into them.
 */
#include "tools/devserver/FixtureStore.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "tools/devserver/MediaMaker.h"

namespace kelv::devserver {

namespace {

using nlohmann::json;

// Both limits are 64 * 1,048,576 = 67,108,864 bytes. The error text for "size" in ReadSource
// spells the second one out, so change them together.
constexpr size_t kMaxFixtureFileBytes = size_t(64) << 20;
constexpr size_t kMaxGeneratedBytes = size_t(64) << 20;

// Reads the texts of `object` named in `keys` (all optional) into `out`; false, with the error, when one
// of them is there but is not a text.
bool ReadTexts(const json& object, const std::vector<const char*>& keys, const std::string& where,
               std::map<std::string, std::string>& out, std::string& error) {
    // A key that is absent gets no entry in `out`, not an empty one. ServerApi copies these maps
    // into its replies, so a text left out of the fixture is left out of the reply as well.
    for (const char* key : keys) {
        auto it = object.find(key);
        if (it == object.end()) continue;
        if (!it->is_string()) {
            error = where + "." + key + ": expected a text";
            return false;
        }
        out[key] = it->get<std::string>();
    }
    return true;
}

// Reads one text field. An absent optional field succeeds and leaves `out` as it was, which for a
// fresh record means empty.
bool ReadText(const json& object, const char* key, bool required, const std::string& where, std::string& out,
              std::string& error) {
    auto it = object.find(key);
    if (it == object.end()) {
        if (required) error = where + "." + key + ": missing";
        return !required;
    }
    if (!it->is_string()) {
        error = where + "." + key + ": expected a text";
        return false;
    }
    out = it->get<std::string>();
    // Only required fields must have content. An optional text may be empty, and for an asset
    // reference that means "none", the same as leaving it out.
    if (required && out.empty()) {
        error = where + "." + key + ": empty";
        return false;
    }
    return true;
}

// Appends the texts of a list to `out`. An absent key counts as an empty list, while one item of
// another type fails the whole list.
bool ReadTextList(const json& object, const char* key, const std::string& where,
                  std::vector<std::string>& out, std::string& error) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_array()) {
        error = where + "." + key + ": expected a list of texts";
        return false;
    }
    for (const json& item : *it) {
        if (!item.is_string()) {
            error = where + "." + key + ": expected a list of texts";
            return false;
        }
        out.push_back(item.get<std::string>());
    }
    return true;
}

bool ReadFile(const std::filesystem::path& path, std::string& out) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // The error_code overload reports a missing file through `ec` instead of throwing. The size is
    // checked before opening, so a file over the limit is refused without being read into memory.
    if (ec || size > kMaxFixtureFileBytes) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    // Inserting an empty file sets the fail state of `buffer`, not of `in`, so an empty file
    // counts as read and gives an empty `out`.
    buffer << in.rdbuf();
    out = buffer.str();
    return static_cast<bool>(in) || in.eof();
}

// The type follows from the end of the file name alone, not from the bytes. The match is
// case-sensitive: "a.png" is image/png, while "a.PNG" falls through to the general type.
std::string ContentTypeFor(const std::string& fileName) {
    auto endsWith = [&](const char* suffix) {
        const std::string s(suffix);
        // The length test comes first because the subtraction is unsigned: for a name of 2
        // characters and a suffix of 4 it would wrap around to a huge position.
        return fileName.size() >= s.size() && fileName.compare(fileName.size() - s.size(), s.size(), s) == 0;
    };
    if (endsWith(".png")) return "image/png";
    if (endsWith(".mp3")) return "audio/mpeg";
    return "application/octet-stream";
}

// Fills the asset's bytes from the first of "file", "text" and "generate" that is present, in that
// order; the later ones are then ignored.
bool ReadSource(const json& source, const std::filesystem::path& folder, const std::string& where,
                FixtureAsset& asset, std::vector<std::string>& warnings, std::string& error) {
    if (!source.is_object()) {
        error = where + ".source: expected an object";
        return false;
    }
    // Set before anything is read, so an asset whose file is missing still gets an address under
    // /files/, and the request for it is what meets the 404.
    asset.mHasFile = true;
    if (auto file = source.find("file"); file != source.end()) {
        if (!file->is_string()) {
            error = where + ".source.file: expected a text";
            return false;
        }
        const std::filesystem::path path = folder / file->get<std::string>();
        if (!ReadFile(path, asset.mBytes)) {
            // A missing file is a warning and not an error: the load goes on, and the asset keeps
            // its other fields with empty bytes.
            asset.mFileMissing = true;
            warnings.push_back("asset " + asset.mID + ": the file " + path.lexically_normal().string() +
                               " could not be read; it is answered with 404");
        }
        // Files and texts return before the emptiness check at the end, so an asset with zero
        // bytes is allowed here. That check concerns generated content only.
        return true;
    }
    if (auto text = source.find("text"); text != source.end()) {
        if (!text->is_string()) {
            error = where + ".source.text: expected a text";
            return false;
        }
        asset.mBytes = text->get<std::string>();
        return true;
    }
    auto generate = source.find("generate");
    if (generate == source.end() || !generate->is_string()) {
        error = where + ".source: needs \"file\", \"text\" or \"generate\"";
        return false;
    }
    const std::string kind = generate->get<std::string>();
    // A parameter that is absent or not a number quietly takes the fallback; its range is left to
    // the generator or to the check beside its use.
    auto number = [&](const char* key, double fallback) {
        auto it = source.find(key);
        return it != source.end() && it->is_number() ? it->get<double>() : fallback;
    };
    // An absent colour or one that is not a text takes the fallback, but a text that ParseColor
    // rejects fails the load.
    auto color = [&](const char* key, const char* fallback, Rgb& out) {
        auto it = source.find(key);
        const std::string text = it != source.end() && it->is_string() ? it->get<std::string>() : fallback;
        if (!ParseColor(text, out)) {
            error = where + ".source." + key + ": expected a colour as \"#rrggbb\"";
            return false;
        }
        return true;
    };
    if (kind == "png") {
        Rgb background;
        Rgb accent;
        if (!color("color", "#2e7d32", background) || !color("accent", "#ffffff", accent)) return false;
        // The casts drop fractions, so a width of 64.9 gives 64. A size outside 1..1024 makes
        // MakePng return nothing, which the check after the branches turns into an error.
        asset.mBytes = MakePng(static_cast<int>(number("width", 64)), static_cast<int>(number("height", 64)),
                               background, accent);
    } else if (kind == "mp3") {
        asset.mBytes = MakeSilentMp3(number("seconds", 2.0));
    } else if (kind == "bytes") {
        const double size = number("size", 1024);
        // The range is tested on the double, before the cast to size_t. Writing the lower bound as
        // a negated comparison also refuses NaN, and 0.5 fails as less than 1.
        if (!(size >= 1) || size > static_cast<double>(kMaxGeneratedBytes)) {
            error = where + ".source.size: expected 1 to 67108864";
            return false;
        }
        asset.mBytes.resize(static_cast<size_t>(size));
        for (size_t i = 0; i < asset.mBytes.size(); ++i) {
            // Lower-case letters that depend only on the position, so the same size always gives
            // the same bytes. i * 7 alone would repeat every 26 bytes; i / 251 shifts the pattern
            // by one letter after each 251 bytes. Position 0 gives 'a', 1 gives 'h', and 251 gives
            // (1757 + 1) % 26 = 16, 'q', where the plain pattern would give 'p'.
            asset.mBytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
        }
    } else {
        error = where + ".source.generate: unknown kind \"" + kind + "\" (png, mp3 or bytes)";
        return false;
    }
    // MakePng and MakeSilentMp3 report bad parameters only by returning nothing, so empty bytes
    // are the sign of failure here.
    if (asset.mBytes.empty()) {
        error = where + ".source: the generator's parameters are out of range";
        return false;
    }
    return true;
}

// Works for any record with an mID. The first match wins, and the pointer leads into the list
// itself, so it holds only while that list is neither changed nor destroyed.
template <class T>
const T* FindById(const std::vector<T>& list, const std::string& id) {
    for (const T& item : list) {
        if (item.mID == id) return &item;
    }
    return nullptr;
}

}  // namespace

// Appends to the member lists without clearing them, and a failure leaves whatever was read up to
// that point. Call it once on a fresh store, before other threads use it, and use the store only
// when it returned true.
bool FixtureStore::Load(const std::string& folderText, std::string& error) {
    const std::filesystem::path folder(folderText);
    const std::filesystem::path file = folder / "fixtures.json";
    std::string text;
    if (!ReadFile(file, text)) {
        error = file.string() + ": cannot be read";
        return false;
    }
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // line treats like a root of the wrong type.
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = file.string() + ": not a JSON object";
        return false;
    }
    auto list = [&](const char* key) -> const json* {
        auto it = root.find(key);
        if (it == root.end()) return nullptr;
        return &*it;
    };
    // Runs `read` on each item of a top-level list and stops at the first that fails. A list that
    // is absent counts as empty, so a fixture may leave out whole sections. `where` carries the
    // position, such as "users[0]", into every message below it.
    auto eachObject = [&](const char* key, auto&& read) {
        const json* items = list(key);
        if (!items) return true;
        if (!items->is_array()) {
            error = std::string(key) + ": expected a list";
            return false;
        }
        for (size_t i = 0; i < items->size(); ++i) {
            const std::string where = std::string(key) + "[" + std::to_string(i) + "]";
            if (!(*items)[i].is_object()) {
                error = where + ": expected an object";
                return false;
            }
            if (!read((*items)[i], where)) return false;
        }
        return true;
    };

    // The && chain stops at the first list that fails, so `error` describes that problem and no
    // later list can overwrite it.
    const bool ok =
        eachObject("assets",
                   [&](const json& item, const std::string& where) {
                       FixtureAsset asset;
                       // The || chain works the same way within a record: fields are read in this
                       // order, and the first bad one is the one reported.
                       if (!ReadText(item, "ID", true, where, asset.mID, error) ||
                           !ReadText(item, "name", true, where, asset.mName, error) ||
                           !ReadText(item, "type", true, where, asset.mType, error) ||
                           !ReadText(item, "fileName", false, where, asset.mFileName, error) ||
                           !ReadText(item, "version", false, where, asset.mVersion, error) ||
                           !ReadText(item, "description", false, where, asset.mDescription, error) ||
                           !ReadText(item, "location", false, where, asset.mLocation, error)) {
                           return false;
                       }
                       // An asset without "source" has no bytes of its own; ServerApi then gives
                       // out its "location" text unchanged.
                       if (auto source = item.find("source"); source != item.end()) {
                           if (!ReadSource(*source, folder, where, asset, mWarnings, error)) return false;
                           // The file name is the last part of the asset's address under /files/
                           // and also decides its content type, so an asset with bytes cannot do
                           // without one.
                           if (asset.mFileName.empty()) {
                               error = where + ".fileName: an asset with a file needs a file name";
                               return false;
                           }
                           asset.mContentType = ContentTypeFor(asset.mFileName);
                       }
                       mAssets.push_back(std::move(asset));
                       return true;
                   }) &&
        eachObject("users",
                   [&](const json& item, const std::string& where) {
                       FixtureUser user;
                       if (!ReadText(item, "userID", true, where, user.mUserID, error) ||
                           !ReadText(item, "username", true, where, user.mUsername, error) ||
                           !ReadText(item, "password", true, where, user.mPassword, error) ||
                           !ReadText(item, "firstName", false, where, user.mFirstName, error) ||
                           !ReadText(item, "lastName", false, where, user.mLastName, error) ||
                           !ReadText(item, "configurationID", false, where, user.mConfigurationID, error) ||
                           !ReadText(item, "languageCode", false, where, user.mLanguageCode, error) ||
                           !ReadTextList(item, "teams", where, user.mTeamIDs, error)) {
                           return false;
                       }
                       // Reached only when every field was good, so a half-filled record never
                       // enters the list.
                       mUsers.push_back(std::move(user));
                       return true;
                   }) &&
        eachObject(
            "configurations",
            [&](const json& item, const std::string& where) {
                FixtureConfiguration configuration;
                // The texts are stored under their JSON names, and the configuration reply uses
                // those same names. A new plain text needs only another entry in this list.
                if (!ReadText(item, "configurationID", true, where, configuration.mID, error) ||
                    !ReadText(item, "clubImageAssetID", false, where, configuration.mClubImageAssetID,
                              error) ||
                    !ReadTexts(item,
                               {"name", "version", "clubName", "currentVersionMajor", "currentVersionMinor",
                                "currentVersionMessage", "forceUpgradeVersionMajor",
                                "forceUpgradeVersionMinor", "forceUpgradeMessage"},
                               where, configuration.mTexts, error)) {
                    return false;
                }
                mConfigurations.push_back(std::move(configuration));
                return true;
            }) &&
        eachObject("teams",
                   [&](const json& item, const std::string& where) {
                       FixtureTeam team;
                       if (!ReadText(item, "teamID", true, where, team.mID, error) ||
                           !ReadText(item, "logoImageAssetID", false, where, team.mLogoImageAssetID, error) ||
                           !ReadText(item, "sportAssetID", false, where, team.mSportAssetID, error) ||
                           !ReadText(item, "sportConfigurationAssetID", false, where,
                                     team.mSportConfigurationAssetID, error) ||
                           !ReadTextList(item, "practicePlans", where, team.mPracticePlanIDs, error) ||
                           !ReadTexts(item, {"name", "announcement"}, where, team.mTexts, error)) {
                           return false;
                       }
                       mTeams.push_back(std::move(team));
                       return true;
                   }) &&
        eachObject("practicePlans", [&](const json& item, const std::string& where) {
            FixturePracticePlan plan;
            if (!ReadText(item, "practicePlanID", true, where, plan.mID, error) ||
                !ReadTexts(item, {"title", "description", "practiceDate", "practiceLocation", "version"},
                           where, plan.mTexts, error)) {
                return false;
            }
            // The entries of a plan keep their order from the file, and the practice plan reply
            // lists them in that order.
            auto entries = item.find("assets");
            if (entries != item.end()) {
                if (!entries->is_array()) {
                    error = where + ".assets: expected a list";
                    return false;
                }
                for (size_t i = 0; i < entries->size(); ++i) {
                    const json& entry = (*entries)[i];
                    const std::string at = where + ".assets[" + std::to_string(i) + "]";
                    FixturePlanEntry planEntry;
                    if (!entry.is_object() ||
                        !ReadText(entry, "assetID", true, at, planEntry.mAssetID, error) ||
                        !ReadTextList(entry, "supportingAssets", at, planEntry.mSupportingAssetIDs, error)) {
                        // ReadText and ReadTextList describe their own failures. An entry that is
                        // not an object fails before either of them runs, so its message is added
                        // here.
                        if (error.empty()) error = at + ": expected an object";
                        return false;
                    }
                    plan.mEntries.push_back(std::move(planEntry));
                }
            }
            mPlans.push_back(std::move(plan));
            return true;
        });
    if (!ok) {
        // The readers name only the position inside the JSON; the path of the file is put in front
        // once, here.
        error = file.string() + ": " + error;
        return false;
    }

    // Every reference must name something that exists, so a reply never points at nothing.
    auto needAsset = [&](const std::string& id, const std::string& where) {
        // An empty reference means that the record has no such asset and passes; only a name that
        // cannot be found is an error.
        if (id.empty() || FindAsset(id)) return true;
        error = file.string() + ": " + where + " names the unknown asset \"" + id + "\"";
        return false;
    };
    std::set<std::string> usernames;
    for (const FixtureUser& user : mUsers) {
        // insert reports false in `second` for a name already seen. Names must be unique because
        // FindUserByName stops at the first match, so a second user of the same name could never
        // sign in.
        if (!usernames.insert(user.mUsername).second) {
            error = file.string() + ": the user name \"" + user.mUsername + "\" appears twice";
            return false;
        }
        for (const std::string& teamID : user.mTeamIDs) {
            if (!FindTeam(teamID)) {
                error =
                    file.string() + ": user " + user.mUserID + " names the unknown team \"" + teamID + "\"";
                return false;
            }
        }
    }
    for (const FixtureTeam& team : mTeams) {
        if (!needAsset(team.mLogoImageAssetID, "team " + team.mID) ||
            !needAsset(team.mSportAssetID, "team " + team.mID) ||
            !needAsset(team.mSportConfigurationAssetID, "team " + team.mID)) {
            return false;
        }
        for (const std::string& planID : team.mPracticePlanIDs) {
            if (!FindPracticePlan(planID)) {
                error = file.string() + ": team " + team.mID + " names the unknown practice plan \"" +
                        planID + "\"";
                return false;
            }
        }
    }
    for (const FixturePracticePlan& plan : mPlans) {
        for (const FixturePlanEntry& entry : plan.mEntries) {
            if (!needAsset(entry.mAssetID, "practice plan " + plan.mID)) return false;
            // Supporting assets are checked as strictly as the main one, since the practice plan
            // reply writes them out in full as well.
            for (const std::string& id : entry.mSupportingAssetIDs) {
                if (!needAsset(id, "practice plan " + plan.mID)) return false;
            }
        }
    }
    for (const FixtureConfiguration& configuration : mConfigurations) {
        if (!needAsset(configuration.mClubImageAssetID, "configuration " + configuration.mID)) return false;
    }
    return true;
}

// Sign-in looks users up by name, while tokens and addresses carry the user ID, hence the two
// lookups. The comparison is case-sensitive.
const FixtureUser* FixtureStore::FindUserByName(const std::string& username) const {
    for (const FixtureUser& user : mUsers) {
        if (user.mUsername == username) return &user;
    }
    return nullptr;
}

// FixtureUser calls its key mUserID, not mID, so FindById cannot serve here.
const FixtureUser* FixtureStore::FindUser(const std::string& userID) const {
    for (const FixtureUser& user : mUsers) {
        if (user.mUserID == userID) return &user;
    }
    return nullptr;
}

const FixtureTeam* FixtureStore::FindTeam(const std::string& teamID) const {
    return FindById(mTeams, teamID);
}

const FixturePracticePlan* FixtureStore::FindPracticePlan(const std::string& planID) const {
    return FindById(mPlans, planID);
}

const FixtureConfiguration* FixtureStore::FindConfiguration(const std::string& configurationID) const {
    return FindById(mConfigurations, configurationID);
}

const FixtureAsset* FixtureStore::FindAsset(const std::string& assetID) const {
    return FindById(mAssets, assetID);
}

}  // namespace kelv::devserver
