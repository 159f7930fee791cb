/*
 * Converts between the record packages and JSON text by means of tables, each row pairing a JSON
 * key with a string member of a package. Reading runs ReadFields over such a table for the plain
 * texts and ReadList for nested lists; writing runs WriteFields over the same table into an
 * insertion-ordered object and ends in Dump. Because a record's reader and writer share the table,
 * a row added there takes effect in both directions, and the order of the rows is the order of the
 * members in the written text. What a table leaves out, such as a record's own identifier, is
 * added by hand in the writer. Nothing is kept between calls, so they need no order.
 */
#include "server/CommunicationPackagesJSON.h"

#include <nlohmann/json.hpp>

#include "core/CommunicationConstants.h"
#include "core/VEnum.h"

namespace kelv {

namespace {

using CC = CommunicationConstants;
using CP = CommunicationPackages;
using Ordered = nlohmann::ordered_json;

// One row of a table. The key is only a view, so it has to refer to text that lives as long as the
// table, and the member pointer fits std::string members only: a field of another type cannot be
// put in a table.
template <class Package>
struct TextField {
    std::string_view mKey;
    std::string Package::*mMember;
};

// The asset keys of a location or information reply; "description" is not among them.
constexpr TextField<CP::AssetPackage> kAssetReplyFields[] = {
    {CC::AssetIDField, &CP::AssetPackage::mID},
    {CC::AssetServerLocationField, &CP::AssetPackage::mServerLocation},
    {CC::AssetFileNameField, &CP::AssetPackage::mFileName},
    {CC::AssetNameField, &CP::AssetPackage::mName},
    {CC::AssetTypeField, &CP::AssetPackage::mFormat},
    {CC::AssetVersionField, &CP::AssetPackage::mVersion},
};

// Unlike the table above, this one has the description, so a search result keeps it when written
// and read back. The rows also stand in another order, which shows in the written text.
constexpr TextField<CP::AssetPackage> kSearchResultFields[] = {
    {CC::AssetDescriptionField, &CP::AssetPackage::mDescription},
    {CC::AssetFileNameField, &CP::AssetPackage::mFileName},
    {CC::AssetIDField, &CP::AssetPackage::mID},
    {CC::AssetServerLocationField, &CP::AssetPackage::mServerLocation},
    {CC::AssetNameField, &CP::AssetPackage::mName},
    {CC::AssetTypeField, &CP::AssetPackage::mFormat},
    {CC::AssetVersionField, &CP::AssetPackage::mVersion},
};

// Three of these keys also make up the kUserMeFields table, which belongs to another package type;
// a key to be added to both replies needs a row in each.
constexpr TextField<CP::AuthenticationPackage> kAuthenticationFields[] = {
    {CC::AuthenticationTokenField, &CP::AuthenticationPackage::mAuthenticationToken},
    {CC::ConfigurationIDField, &CP::AuthenticationPackage::mConfigurationID},
    {CC::LanguageCodeField, &CP::AuthenticationPackage::mLanguageCode},
    {CC::UserIDField, &CP::AuthenticationPackage::mUserID},
};

// The authentication keys without the token. A member pointer is bound to its class, so the rows
// cannot be shared with kAuthenticationFields although the keys are the same.
constexpr TextField<CP::UserMePackage> kUserMeFields[] = {
    {CC::ConfigurationIDField, &CP::UserMePackage::mConfigurationID},
    {CC::LanguageCodeField, &CP::UserMePackage::mLanguageCode},
    {CC::UserIDField, &CP::UserMePackage::mUserID},
};

// The major and minor version numbers are texts here like all the other fields: a reply must give
// "2" to change mCurrentVersionMajor, while the bare number 2 leaves it alone.
constexpr TextField<CP::ConfigurationPackage> kConfigurationFields[] = {
    {CC::NameField, &CP::ConfigurationPackage::mName},
    {CC::VersionField, &CP::ConfigurationPackage::mVersion},
    {CC::ClubNameField, &CP::ConfigurationPackage::mClubName},
    {CC::ClubImageAssetIDField, &CP::ConfigurationPackage::mClubImageAssetID},
    {CC::ClubImageAssetFileNameField, &CP::ConfigurationPackage::mClubImageAssetFileName},
    {CC::ClubImageAssetFormatField, &CP::ConfigurationPackage::mClubImageAssetFormat},
    {CC::ClubImageAssetNameField, &CP::ConfigurationPackage::mClubImageAssetName},
    {CC::ClubImageAssetServerLocationField, &CP::ConfigurationPackage::mClubImageAssetServerLocation},
    {CC::ClubImageAssetVersionField, &CP::ConfigurationPackage::mClubImageAssetVersion},
    {CC::CurrentVersionMajorField, &CP::ConfigurationPackage::mCurrentVersionMajor},
    {CC::CurrentVersionMinorField, &CP::ConfigurationPackage::mCurrentVersionMinor},
    {CC::CurrentVersionMessageField, &CP::ConfigurationPackage::mCurrentVersionMessage},
    {CC::ForceUpgradeVersionMajorField, &CP::ConfigurationPackage::mForceUpgradeVersionMajor},
    {CC::ForceUpgradeVersionMinorField, &CP::ConfigurationPackage::mForceUpgradeVersionMinor},
    {CC::ForceUpgradeMessageField, &CP::ConfigurationPackage::mForceUpgradeMessage},
};

// The user's own ID has no row, so reading a profile cannot change the mUserID that the caller has
// set; WriteUserProfile adds it by hand.
constexpr TextField<CP::UserProfilePackage> kUserProfileFields[] = {
    {CC::UserFirstNameField, &CP::UserProfilePackage::mFirstName},
    {CC::UserLastNameField, &CP::UserProfilePackage::mLastName},
    {CC::UsernameField, &CP::UserProfilePackage::mUsername},
};

// Two texts of the team itself, then three groups of six for the logo, the sport and the sport
// configuration, 2 + 3 * 6 = 20 rows. mTeamID is left out, so a reply does not replace it.
constexpr TextField<CP::TeamProfilePackage> kTeamFields[] = {
    {CC::TeamsNameField, &CP::TeamProfilePackage::mName},
    {CC::TeamsAnnoucementField, &CP::TeamProfilePackage::mAnnoucement},
    {CC::TeamsLogoImageAssetIDField, &CP::TeamProfilePackage::mLogoImageAssetID},
    {CC::TeamsLogoImageAssetFileNameField, &CP::TeamProfilePackage::mLogoImageAssetFileName},
    {CC::TeamsLogoImageAssetFormatField, &CP::TeamProfilePackage::mLogoImageAssetFormat},
    {CC::TeamsLogoImageAssetNameField, &CP::TeamProfilePackage::mLogoImageAssetName},
    {CC::TeamsLogoImageAssetServerLocationField, &CP::TeamProfilePackage::mLogoImageAssetServerLocation},
    {CC::TeamsLogoImageAssetVersionField, &CP::TeamProfilePackage::mLogoImageAssetVersion},
    {CC::TeamSportAssetIDFieldd, &CP::TeamProfilePackage::mSportAssetID},
    {CC::TeamSportAssetFileNameField, &CP::TeamProfilePackage::mSportAssetFileName},
    {CC::TeamSportAssetFormatField, &CP::TeamProfilePackage::mSportAssetFormat},
    {CC::TeamSportAssetNameField, &CP::TeamProfilePackage::mSportAssetName},
    {CC::TeamSportAssetServerLocationField, &CP::TeamProfilePackage::mSportAssetServerLocation},
    {CC::TeamSportAssetVersionField, &CP::TeamProfilePackage::mSportAssetVersion},
    {CC::TeamSportConfigurationAssetIDFieldd, &CP::TeamProfilePackage::mSportConfigurationAssetID},
    {CC::TeamSportConfigurationAssetFileNameField, &CP::TeamProfilePackage::mSportConfigurationAssetFileName},
    {CC::TeamSportConfigurationAssetFormatField, &CP::TeamProfilePackage::mSportConfigurationAssetFormat},
    {CC::TeamSportConfigurationAssetNameField, &CP::TeamProfilePackage::mSportConfigurationAssetName},
    {CC::TeamSportConfigurationAssetServerLocationField,
     &CP::TeamProfilePackage::mSportConfigurationAssetServerLocation},
    {CC::TeamSportConfigurationAssetVersionField, &CP::TeamProfilePackage::mSportConfigurationAssetVersion},
};

// The plan's version is read under PracticePlanVersionField1 here, while the short plan entries of
// a team use PracticePlanVersionField2. The two keys are not interchangeable.
constexpr TextField<CP::PracticePlanProfilePackage> kPracticePlanFields[] = {
    {CC::PracticePlanDescriptionField, &CP::PracticePlanProfilePackage::mDescription},
    {CC::PracticePlanPracticeDateField, &CP::PracticePlanProfilePackage::mPracticeDate},
    {CC::PracticePlanPracticeLocationField, &CP::PracticePlanProfilePackage::mPracticeLocation},
    {CC::PracticePlanTitleField, &CP::PracticePlanProfilePackage::mTitle},
    {CC::PracticePlanVersionField1, &CP::PracticePlanProfilePackage::mVersion},
};

// Serves both levels of a plan: its assets and the supporting assets below them carry the same
// keys.
constexpr TextField<CP::PracticePlanAssetPackage> kPlanAssetFields[] = {
    {CC::PracticePlanAssetDescriptionField, &CP::PracticePlanAssetPackage::mAssetDescription},
    {CC::PracticePlanAssetIDField, &CP::PracticePlanAssetPackage::mAssetID},
    {CC::PracticePlanAssetFormatField, &CP::PracticePlanAssetPackage::mAssetFormat},
    {CC::PracticePlanAssetFileNameField, &CP::PracticePlanAssetPackage::mAssetFileName},
    {CC::PracticePlanAssetNameField, &CP::PracticePlanAssetPackage::mAssetName},
    {CC::PracticePlanAssetServerLocationField, &CP::PracticePlanAssetPackage::mAssetServerLocation},
    {CC::PracticePlanAssetVersionField, &CP::PracticePlanAssetPackage::mAssetVersion},
};

// The table's length N is deduced from the array, so a new row is picked up without touching this
// loop. With a reply that holds only the name, one assignment is made and the other members keep
// what they had.
template <class Package, size_t N>
void ReadFields(const ReplyDictionary& reply, const TextField<Package> (&fields)[N], Package& package) {
    std::string value;
    for (const TextField<Package>& field : fields) {
        // The text goes through a local first, and the member is assigned only on success. The
        // member is thus untouched by whatever a failed GetString leaves in its output.
        if (reply.GetString(field.mKey, value)) package.*field.mMember = value;
    }
}

// Each row is written, also when its member is empty: an empty mVersion still gives its key with
// "". Reading that back into a new package skips the blank text and ends with an empty member
// again.
template <class Package, size_t N>
void WriteFields(const Package& package, const TextField<Package> (&fields)[N], Ordered& out) {
    for (const TextField<Package>& field : fields) out[std::string(field.mKey)] = package.*field.mMember;
}

std::string Dump(const Ordered& value) {
    // A text that is not valid UTF-8 is written with replacement characters instead of failing.
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Reads the object entries of a list; an entry without a non-blank `idKey` is skipped.
template <class Entry, class ReadEntry>
void ReadList(const ReplyDictionary& reply, std::string_view listKey, std::string_view idKey,
              std::vector<Entry>& list, ReadEntry readEntry) {
    std::vector<ReplyDictionary> entries;
    // Leaving here keeps the old list. That differs from a list whose entries are all skipped
    // below, which replaces the old list with an empty one.
    if (!reply.GetObjectList(listKey, entries)) return;
    // The new list is built aside and moved in at the end, so entries replace the old ones and are
    // not appended to them. Three objects of which one lacks its identifier give a list of two, in
    // the order of the reply.
    std::vector<Entry> read;
    std::string id;
    for (const ReplyDictionary& entry : entries) {
        // The identifier is only tested here. Storing it is up to readEntry, which has to read the
        // same key again.
        if (!entry.GetString(idKey, id)) continue;
        Entry record;
        readEntry(entry, record);
        read.push_back(std::move(record));
    }
    list = std::move(read);
}

// The flag limits the depth to two levels: a plan's asset is read with true, and its supporting
// assets are read by this same function with false. Supporting assets nested a level deeper in the
// reply are ignored.
void ReadPlanAsset(const ReplyDictionary& entry, CP::PracticePlanAssetPackage& asset, bool withSupporting) {
    ReadFields(entry, kPlanAssetFields, asset);
    if (!withSupporting) return;
    ReadList(entry, CC::PracticePlanSupportingAssetsField, CC::PracticePlanAssetIDField,
             asset.mSupportingAssets,
             [](const ReplyDictionary& supporting, CP::PracticePlanAssetPackage& record) {
                 ReadPlanAsset(supporting, record, false);
             });
}

// The counterpart of ReadPlanAsset with the same depth rule. An asset with two supporting assets
// becomes one object whose last member is an array of two objects, and those two have no such
// array themselves.
Ordered PlanAssetJson(const CP::PracticePlanAssetPackage& asset, bool withSupporting) {
    Ordered out = Ordered::object();
    WriteFields(asset, kPlanAssetFields, out);
    if (withSupporting) {
        Ordered supporting = Ordered::array();
        for (const CP::PracticePlanAssetPackage& entry : asset.mSupportingAssets) {
            supporting.push_back(PlanAssetJson(entry, false));
        }
        // Set even when the array is empty, so a top-level asset always has this key; with
        // withSupporting false the key is absent.
        out[std::string(CC::PracticePlanSupportingAssetsField)] = supporting;
    }
    return out;
}

}  // namespace

// The object keeps insertion order, so the user name comes before the password in the text. Both
// are put in as given, with no check for blanks.
std::string CommunicationPackagesJSON::LoginRequestBody(std::string_view username,
                                                        std::string_view password) {
    Ordered body = Ordered::object();
    body[std::string(CC::UsernameField)] = std::string(username);
    body[std::string(CC::PasswordField)] = std::string(password);
    return Dump(body);
}

std::string CommunicationPackagesJSON::AssetLocationRequestBody(std::string_view assetID) {
    Ordered body = Ordered::object();
    body[std::string(CC::AssetIDField)] = std::string(assetID);
    return Dump(body);
}

// The action code is sent as a text in either case. When GetName gives an empty name for a code,
// its number is used: a nameless code of value 7 is sent as "7".
std::string CommunicationPackagesJSON::ActionRequestBody(const CP::ActionRequest& action) {
    const std::string_view name = VEnum::GetName(action.mActionCode);
    Ordered body = Ordered::object();
    body[std::string(CC::ActionCodeField)] =
        name.empty() ? std::to_string(static_cast<int32_t>(action.mActionCode)) : std::string(name);
    body[std::string(CC::ActionTargetField)] = action.mActionTarget;
    body[std::string(CC::ActionDateTimeField)] = action.mPackedActionDateTime;
    return Dump(body);
}

void CommunicationPackagesJSON::ReadAsset(const ReplyDictionary& reply, CP::AssetPackage& package) {
    ReadFields(reply, kAssetReplyFields, package);
}

// Only the result list is filled. The package's mSearchString is not part of the reading, and the
// download manager sets it from the response afterwards.
void CommunicationPackagesJSON::ReadAssetSearch(const ReplyDictionary& reply,
                                                CP::AssetSearchPackage& package) {
    ReadList(reply, CC::AssetSearchResultsField, CC::AssetIDField, package.mSearchResults,
             [](const ReplyDictionary& entry, CP::AssetPackage& asset) {
                 ReadFields(entry, kSearchResultFields, asset);
             });
}

void CommunicationPackagesJSON::ReadAuthentication(const ReplyDictionary& reply,
                                                   CP::AuthenticationPackage& package) {
    ReadFields(reply, kAuthenticationFields, package);
}

void CommunicationPackagesJSON::ReadConfiguration(const ReplyDictionary& reply,
                                                  CP::ConfigurationPackage& package) {
    ReadFields(reply, kConfigurationFields, package);
}

void CommunicationPackagesJSON::ReadUserMe(const ReplyDictionary& reply, CP::UserMePackage& package) {
    ReadFields(reply, kUserMeFields, package);
}

void CommunicationPackagesJSON::ReadUserProfile(const ReplyDictionary& reply,
                                                CP::UserProfilePackage& package) {
    ReadFields(reply, kUserProfileFields, package);
    // The reply holds objects, but the package keeps plain identifiers, so each entry is reduced
    // to its one text. ReadList has already found that text under the same key, so the entry's
    // string is filled.
    ReadList(
        reply, CC::TeamsField, CC::TeamIDField, package.mTeamIDs,
        [](const ReplyDictionary& entry, std::string& teamID) { entry.GetString(CC::TeamIDField, teamID); });
}

// A plan appears here only with its identifier and version. Its contents come from
// ReadPracticePlanProfile.
void CommunicationPackagesJSON::ReadTeamProfile(const ReplyDictionary& reply,
                                                CP::TeamProfilePackage& package) {
    ReadFields(reply, kTeamFields, package);
    ReadList(reply, CC::PracticePlansField, CC::PracticePlanIDField, package.mPracticePlanProfiles,
             [](const ReplyDictionary& entry, CP::TeamPracticePlanProfilePackage& plan) {
                 std::string value;
                 if (entry.GetString(CC::PracticePlanIDField, value)) plan.mPracticePlanID = value;
                 if (entry.GetString(CC::PracticePlanVersionField2, value)) plan.mPracticePlanVersion = value;
             });
}

// The true passed on below makes each asset bring its supporting assets along.
void CommunicationPackagesJSON::ReadPracticePlanProfile(const ReplyDictionary& reply,
                                                        CP::PracticePlanProfilePackage& package) {
    ReadFields(reply, kPracticePlanFields, package);
    ReadList(reply, CC::PracticePlanAssetsField, CC::PracticePlanAssetIDField, package.mPracticePlanAssets,
             [](const ReplyDictionary& entry, CP::PracticePlanAssetPackage& asset) {
                 ReadPlanAsset(entry, asset, true);
             });
}

std::string CommunicationPackagesJSON::WriteAsset(const CP::AssetPackage& package) {
    Ordered out = Ordered::object();
    WriteFields(package, kAssetReplyFields, out);
    // Added by hand because the shared table has no row for it; a row there would make ReadAsset
    // overwrite the description as well.
    out[std::string(CC::AssetDescriptionField)] = package.mDescription;
    return Dump(out);
}

// Results keep their order, and an empty list is written as an empty array, not left out.
std::string CommunicationPackagesJSON::WriteAssetSearch(const CP::AssetSearchPackage& package) {
    Ordered results = Ordered::array();
    for (const CP::AssetPackage& asset : package.mSearchResults) {
        Ordered entry = Ordered::object();
        WriteFields(asset, kSearchResultFields, entry);
        results.push_back(entry);
    }
    Ordered out = Ordered::object();
    out[std::string(CC::AssetSearchResultsField)] = results;
    return Dump(out);
}

std::string CommunicationPackagesJSON::WriteAuthentication(const CP::AuthenticationPackage& package) {
    Ordered out = Ordered::object();
    WriteFields(package, kAuthenticationFields, out);
    return Dump(out);
}

std::string CommunicationPackagesJSON::WriteConfiguration(const CP::ConfigurationPackage& package) {
    Ordered out = Ordered::object();
    WriteFields(package, kConfigurationFields, out);
    return Dump(out);
}

std::string CommunicationPackagesJSON::WriteUserMe(const CP::UserMePackage& package) {
    Ordered out = Ordered::object();
    WriteFields(package, kUserMeFields, out);
    return Dump(out);
}

std::string CommunicationPackagesJSON::WriteUserProfile(const CP::UserProfilePackage& package) {
    Ordered out = Ordered::object();
    out[std::string(CC::UserIDField)] = package.mUserID;
    WriteFields(package, kUserProfileFields, out);
    Ordered teams = Ordered::array();
    // Each identifier is wrapped in an object, as ReadList takes only object entries: "a" and "b"
    // become two objects with one member each. An array of bare texts would not be read back.
    for (const std::string& teamID : package.mTeamIDs) {
        Ordered entry = Ordered::object();
        entry[std::string(CC::TeamIDField)] = teamID;
        teams.push_back(entry);
    }
    out[std::string(CC::TeamsField)] = teams;
    return Dump(out);
}

std::string CommunicationPackagesJSON::WriteTeamProfile(const CP::TeamProfilePackage& package) {
    Ordered out = Ordered::object();
    // Put in before the table's fields so that the identifier leads the object.
    out[std::string(CC::TeamIDField)] = package.mTeamID;
    WriteFields(package, kTeamFields, out);
    Ordered plans = Ordered::array();
    for (const CP::TeamPracticePlanProfilePackage& plan : package.mPracticePlanProfiles) {
        Ordered entry = Ordered::object();
        entry[std::string(CC::PracticePlanIDField)] = plan.mPracticePlanID;
        entry[std::string(CC::PracticePlanVersionField2)] = plan.mPracticePlanVersion;
        plans.push_back(entry);
    }
    out[std::string(CC::PracticePlansField)] = plans;
    return Dump(out);
}

std::string CommunicationPackagesJSON::WritePracticePlanProfile(
    const CP::PracticePlanProfilePackage& package) {
    Ordered out = Ordered::object();
    out[std::string(CC::PracticePlanIDField)] = package.mID;
    WriteFields(package, kPracticePlanFields, out);
    Ordered assets = Ordered::array();
    for (const CP::PracticePlanAssetPackage& asset : package.mPracticePlanAssets) {
        // The true matches the one in ReadPracticePlanProfile; with false the supporting assets
        // would be lost in writing.
        assets.push_back(PlanAssetJson(asset, true));
    }
    out[std::string(CC::PracticePlanAssetsField)] = assets;
    return Dump(out);
}

}  // namespace kelv
