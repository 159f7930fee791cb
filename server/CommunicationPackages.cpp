/*
 * Builds the one-line debug texts of the request and reply records, looks up practice plans inside
 * a team record, and turns a users-me record into a sign-in record. Each ToString starts a
 * temporary DebugText with the record's type name, chains one call per field and ends with Done,
 * which hands the text over. A response writes its package by calling the package's own ToString,
 * so texts nest and what a package hides stays hidden in the response. No state is shared between
 * calls; the texts and the sign-in record are fresh values, while the lookups return pointers into
 * the team record's own list.
 */
#include "server/CommunicationPackages.h"

#include <type_traits>
#include <utility>

#include "core/VEnum.h"
#include "core/VString.h"

namespace kelv {

namespace {

// "Type|Label:[value]|List(0):[...]": the debug text every record writes.
class DebugText {
public:
    explicit DebugText(std::string_view typeName) : mText(typeName) {}

    // Appends one field and returns the same object so calls can be chained: Item("UserID", "7")
    // adds "|UserID:[7]". The value goes in verbatim, with no escaping of "|" or "]", so the text
    // is for reading rather than parsing.
    DebugText& Item(std::string_view label, std::string_view value) {
        mText.append("|").append(label).append(":[").append(value).append("]");
        return *this;
    }
    // A password or token: the label stays, the value never appears.
    DebugText& Secret(std::string_view label) { return Item(label, {}); }
    DebugText& Flag(std::string_view label, bool value) { return Item(label, value ? "True" : "False"); }
    // The nested text keeps its own type name and brackets, as in
    // "|Response:[UserMePackage|ConfigurationID:[]...]". The temporary string from ToString lives
    // until Item has copied it.
    template <class Record>
    DebugText& Nested(std::string_view label, const Record& record) {
        return Item(label, record.ToString());
    }
    template <class Record>
    DebugText& List(std::string_view label, const std::vector<Record>& list) {
        if (list.empty()) {
            mText.append("|").append(label).append(":<none>");
            return *this;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            // The choice has to be made at compile time: std::string has no ToString, so a plain
            // if would not compile for a list of texts.
            if constexpr (std::is_same_v<Record, std::string>) {
                Item(std::string(label) + "(" + std::to_string(i) + ")", list[i]);
            } else {
                Item(std::string(label) + "(" + std::to_string(i) + ")", list[i].ToString());
            }
        }
        return *this;
    }
    // Moves the text out instead of copying it, so this must be the last call on the object.
    std::string Done() { return std::move(mText); }

private:
    std::string mText;
};

// Falls back to the number when the code has no name, so an unnamed value still shows up in the
// text instead of as empty brackets.
std::string ActionCodeText(ActionCodeEnum code) {
    const std::string_view name = VEnum::GetName(code);
    return name.empty() ? std::to_string(static_cast<int32_t>(code)) : std::string(name);
}

// The return type follows the list: a const list gives a pointer to const, a mutable one a plain
// pointer. It is spelled out because the two returns, &entry and nullptr, would otherwise deduce
// different types. The list[0] inside decltype is never evaluated, so an empty list is fine.
template <class List, class Match>
auto FindFirst(List& list, Match match) -> decltype(&list[0]) {
    // Iterates by reference, since the address returned must be that of the element in the list
    // and not of a local copy.
    for (auto& entry : list) {
        if (match(entry)) return &entry;
    }
    return nullptr;
}

}  // namespace

using CP = CommunicationPackages;

std::string CP::ActionRequest::ToString() const {
    return DebugText("ActionRequest")
        .Item("ActionCode", ActionCodeText(mActionCode))
        .Item("ActionTarget", mActionTarget)
        .Item("PackedActionDateTime", mPackedActionDateTime)
        .Done();
}

std::string CP::ActionResponse::ToString() const {
    return DebugText("ActionResponse").Flag("Successful", mSuccessful).Done();
}

std::string CP::LogoutResponse::ToString() const {
    return DebugText("LogoutResponse").Flag("Successful", mSuccessful).Done();
}

std::string CP::AssetPackage::ToString() const {
    return DebugText("AssetPackage")
        .Item("ID", mID)
        .Item("Description", mDescription)
        .Item("FileName", mFileName)
        .Item("Format", mFormat)
        .Item("Name", mName)
        .Item("ServerLocation", mServerLocation)
        .Item("Version", mVersion)
        .Done();
}

// The identifier can appear twice: AssetID is the one asked for, and the ID inside Response
// belongs to the package.
std::string CP::AssetResponse::ToString() const {
    return DebugText("AssetResponse").Item("AssetID", mAssetID).Nested("Response", mResponse).Done();
}

std::string CP::AssetSearchPackage::ToString() const {
    return DebugText("AssetSearchPackage")
        .Item("SearchString", mSearchString)
        .List("SearchResults", mSearchResults)
        .Done();
}

std::string CP::AssetSearchResponse::ToString() const {
    return DebugText("AssetSearchResponse")
        .Item("SearchString", mSearchString)
        .Nested("Response", mResponse)
        .Done();
}

// The token's brackets are empty whether or not a token is set, so this text can't tell whether
// the user has one.
std::string CP::AuthenticationPackage::ToString() const {
    return DebugText("AuthenticationPackage")
        .Secret("AuthenticationToken")
        .Item("ConfigurationID", mConfigurationID)
        .Item("LanguageCode", mLanguageCode)
        .Item("UserID", mUserID)
        .Done();
}

// The password is blanked here and the token by the nested package's own ToString. The user name
// is written in full.
std::string CP::AuthenticationResponse::ToString() const {
    return DebugText("AuthenticationResponse")
        .Item("RequestUsername", mRequestUsername)
        .Secret("RequestPassword")
        .Nested("Response", mResponse)
        .Done();
}

std::string CP::ConfigurationPackage::ToString() const {
    return DebugText("ConfigurationPackage")
        .Item("Name", mName)
        .Item("Version", mVersion)
        .Item("ClubName", mClubName)
        .Item("ClubImageAssetID", mClubImageAssetID)
        .Item("ClubImageAssetFileName", mClubImageAssetFileName)
        .Item("ClubImageAssetFormat", mClubImageAssetFormat)
        .Item("ClubImageAssetName", mClubImageAssetName)
        .Item("ClubImageAssetServerLocation", mClubImageAssetServerLocation)
        .Item("ClubImageAssetVersion", mClubImageAssetVersion)
        .Item("CurrentVersionMajor", mCurrentVersionMajor)
        .Item("CurrentVersionMinor", mCurrentVersionMinor)
        .Item("CurrentVersionMessage", mCurrentVersionMessage)
        .Item("ForceUpgradeVersionMajor", mForceUpgradeVersionMajor)
        .Item("ForceUpgradeVersionMinor", mForceUpgradeVersionMinor)
        .Item("ForceUpgradeMessage", mForceUpgradeMessage)
        .Done();
}

std::string CP::ConfigurationResponse::ToString() const {
    return DebugText("ConfigurationResponse")
        .Item("RequestConfigurationID", mRequestConfigurationID)
        .Nested("Response", mResponse)
        .Done();
}

std::string CP::UserMePackage::ToString() const {
    return DebugText("UserMePackage")
        .Item("ConfigurationID", mConfigurationID)
        .Item("LanguageCode", mLanguageCode)
        .Item("UserID", mUserID)
        .Done();
}

std::string CP::UserMeResponse::ToString() const {
    return DebugText("UserMeResponse").Nested("Response", mResponse).Done();
}

// TeamIDs is a list of plain texts, so two teams "a" and "b" come out as
// "|TeamIDs(0):[a]|TeamIDs(1):[b]".
std::string CP::UserProfilePackage::ToString() const {
    return DebugText("UserProfilePackage")
        .Item("FirstName", mFirstName)
        .Item("LastName", mLastName)
        .List("TeamIDs", mTeamIDs)
        .Item("UserID", mUserID)
        .Item("Username", mUsername)
        .Done();
}

std::string CP::UserProfileResponse::ToString() const {
    return DebugText("UserProfileResponse")
        .Item("RequestUserID", mRequestUserID)
        .Nested("Response", mResponse)
        .Done();
}

std::string CP::TeamPracticePlanProfilePackage::ToString() const {
    return DebugText("TeamPracticePlanProfilePackage")
        .Item("PracticePlanID", mPracticePlanID)
        .Item("PracticePlanVersion", mPracticePlanVersion)
        .Done();
}

const CP::TeamPracticePlanProfilePackage* CP::TeamProfilePackage::GetPracticePlan(int index) const {
    // Must run before the cast below, which would turn a negative index into a huge one. With
    // three plans, 0 to 2 pass, while -1 and 3 give nullptr.
    if (index < 0 || index >= GetNumPracticePlans()) return nullptr;
    return &mPracticePlanProfiles[static_cast<size_t>(index)];
}

CP::TeamPracticePlanProfilePackage* CP::TeamProfilePackage::GetPracticePlan(int index) {
    // std::as_const selects the const overload, so the range check exists once; without it this
    // method would call itself forever. Casting const away is allowed because this object is not
    // const here.
    return const_cast<TeamPracticePlanProfilePackage*>(std::as_const(*this).GetPracticePlan(index));
}

const CP::TeamPracticePlanProfilePackage* CP::TeamProfilePackage::GetPracticePlan(
    std::string_view practicePlanID) const {
    // Rejected before the search, because an entry whose own identifier is empty would otherwise
    // match an empty request.
    if (VString::IsBlank(practicePlanID)) return nullptr;
    // The comparison is exact, case included, and when two entries share an identifier the earlier
    // one is returned.
    return FindFirst(mPracticePlanProfiles, [&](const TeamPracticePlanProfilePackage& p) {
        return p.mPracticePlanID == practicePlanID;
    });
}

CP::TeamPracticePlanProfilePackage* CP::TeamProfilePackage::GetPracticePlan(std::string_view practicePlanID) {
    // Same forwarding as the index overload: the const version does the search, and the result
    // points into this object's list, so the caller can edit the entry in place.
    return const_cast<TeamPracticePlanProfilePackage*>(std::as_const(*this).GetPracticePlan(practicePlanID));
}

std::string CP::TeamProfilePackage::ToString() const {
    return DebugText("TeamProfilePackage")
        .Item("Name", mName)
        .Item("Annoucement", mAnnoucement)
        .Item("LogoImageAssetID", mLogoImageAssetID)
        .Item("LogoImageAssetFileName", mLogoImageAssetFileName)
        .Item("LogoImageAssetFormat", mLogoImageAssetFormat)
        .Item("LogoImageAssetName", mLogoImageAssetName)
        .Item("LogoImageAssetServerLocation", mLogoImageAssetServerLocation)
        .Item("LogoImageAssetVersion", mLogoImageAssetVersion)
        .List("PracticePlans", mPracticePlanProfiles)
        .Item("SportAssetID", mSportAssetID)
        .Item("SportAssetFileName", mSportAssetFileName)
        .Item("SportAssetFormat", mSportAssetFormat)
        .Item("SportAssetName", mSportAssetName)
        .Item("SportAssetServerLocation", mSportAssetServerLocation)
        .Item("SportAssetVersion", mSportAssetVersion)
        .Item("SportConfigurationAssetID", mSportConfigurationAssetID)
        .Item("SportConfigurationAssetFileName", mSportConfigurationAssetFileName)
        .Item("SportConfigurationAssetFormat", mSportConfigurationAssetFormat)
        .Item("SportConfigurationAssetName", mSportConfigurationAssetName)
        .Item("SportConfigurationAssetServerLocation", mSportConfigurationAssetServerLocation)
        .Item("SportConfigurationAssetVersion", mSportConfigurationAssetVersion)
        .Item("TeamID", mTeamID)
        .Done();
}

std::string CP::TeamProfileResponse::ToString() const {
    return DebugText("TeamProfileResponse").Nested("Response", mResponse).Done();
}

std::string CP::PracticePlanAssetPackage::ToString() const {
    return DebugText("PracticePlanAssetPackage")
        .Item("AssetID", mAssetID)
        .Item("AssetDescription", mAssetDescription)
        .Item("AssetFileName", mAssetFileName)
        .Item("AssetFormat", mAssetFormat)
        .Item("AssetName", mAssetName)
        .Item("AssetServerLocation", mAssetServerLocation)
        .Item("AssetVersion", mAssetVersion)
        .List("SupportingAssets", mSupportingAssets)
        .Done();
}

// Each asset is expanded in full, its supporting assets included, so the text grows with the whole
// tree of the plan.
std::string CP::PracticePlanProfilePackage::ToString() const {
    return DebugText("PracticePlanProfilePackage")
        .Item("ID", mID)
        .Item("Title", mTitle)
        .Item("Description", mDescription)
        .Item("PracticeDate", mPracticeDate)
        .Item("PracticeLocation", mPracticeLocation)
        .Item("Version", mVersion)
        .List("PracticePlanAssets", mPracticePlanAssets)
        .Done();
}

std::string CP::PracticePlanProfileResponse::ToString() const {
    return DebugText("PracticePlanProfileResponse")
        .Item("RequestPracticePlanID", mRequestPracticePlanID)
        .Nested("Response", mResponse)
        .Done();
}

// The token is passed separately because a users-me package has no field for one. The two inputs
// are handled independently: a null package still yields a record with the token, and a blank
// token still yields one with the identifiers.
CP::AuthenticationPackage CommunicationPackagesDTO::UserMeToAuthentication(
    const CP::UserMePackage* userMePackage, std::string_view authenticationToken) {
    CP::AuthenticationPackage package;
    // A token that counts as blank is left out, so the field stays an empty string and later
    // checks need not deal with whitespace.
    if (!VString::IsBlank(authenticationToken))
        package.mAuthenticationToken = std::string(authenticationToken);
    // The texts are copied, so the result stays valid after the source package is reset or
    // destroyed; without a package the three fields keep their empty defaults.
    if (userMePackage) {
        package.mConfigurationID = userMePackage->mConfigurationID;
        package.mLanguageCode = userMePackage->mLanguageCode;
        package.mUserID = userMePackage->mUserID;
    }
    return package;
}

}  // namespace kelv
