#pragma once
// The JSON forms of the server records: the request bodies the app sends, the reading of reply
// dictionaries into packages, and the reply layout the server writes (which the stand-in server
// and the tests produce).
//
// Reading follows one rule: a listed key that holds a non-blank text overwrites its field; a key
// that is missing, blank, or holds anything but a text (a number, a list, null) leaves the field as
// it is. A list key that holds at least one object replaces the record's list with the entries read
// from it, each entry starting empty, so an entry never inherits a value from the one before it.
// Entries without their identifier ("ID", "teamID", "practicePlanID", "assetID") are skipped, an
// asset together with its supporting assets.

#include <string>
#include <string_view>

#include "server/CommunicationPackages.h"
#include "server/ReplyDictionary.h"

namespace kelv {

class CommunicationPackagesJSON {
public:
    CommunicationPackagesJSON() = delete;

    using CP = CommunicationPackages;

    // =============================================================================================
    // [SECTION] Request bodies: JSON objects of texts, members in the order given, UTF-8
    // =============================================================================================
    static std::string LoginRequestBody(std::string_view username,
                                        std::string_view password);         // username, password
    static std::string AssetLocationRequestBody(std::string_view assetID);  // ID
    // actionCode (the code's name), actionTarget, actionDateTime
    static std::string ActionRequestBody(const CP::ActionRequest& action);

    // =============================================================================================
    // [SECTION] Reading replies
    // =============================================================================================
    // Asset information and location: "ID" (replaces mID when present), "location", "fileName",
    // "name", "type", "version". "description" is not read.
    static void ReadAsset(const ReplyDictionary& reply, CP::AssetPackage& package);
    // "searchResults": entries with "description", "fileName", "ID", "location", "name", "type",
    // "version".
    static void ReadAssetSearch(const ReplyDictionary& reply, CP::AssetSearchPackage& package);
    static void ReadAuthentication(const ReplyDictionary& reply, CP::AuthenticationPackage& package);
    static void ReadConfiguration(const ReplyDictionary& reply, CP::ConfigurationPackage& package);
    static void ReadUserMe(const ReplyDictionary& reply, CP::UserMePackage& package);
    // "firstName", "lastName", "username" and the "teamID" of each entry of "teams".
    static void ReadUserProfile(const ReplyDictionary& reply, CP::UserProfilePackage& package);
    // The 20 team keys and "practicePlans" ("practicePlanID", "practicePlanVersion").
    static void ReadTeamProfile(const ReplyDictionary& reply, CP::TeamProfilePackage& package);
    // "description", "practiceDate", "practiceLocation", "title", "version" and "practicePlanAssets"
    // with their "supportingAssets".
    static void ReadPracticePlanProfile(const ReplyDictionary& reply,
                                        CP::PracticePlanProfilePackage& package);

    // =============================================================================================
    // [SECTION] Writing replies in the server's layout
    // =============================================================================================
    // Reading a written reply back gives the package again, but for what the reply does not carry:
    // the asset reply's description is not read, and the identifiers the client takes from its
    // request (a team's, a plan's, a profile's) are written for completeness only.
    static std::string WriteAsset(const CP::AssetPackage& package);
    static std::string WriteAssetSearch(const CP::AssetSearchPackage& package);
    static std::string WriteAuthentication(const CP::AuthenticationPackage& package);
    static std::string WriteConfiguration(const CP::ConfigurationPackage& package);
    static std::string WriteUserMe(const CP::UserMePackage& package);
    static std::string WriteUserProfile(const CP::UserProfilePackage& package);
    static std::string WriteTeamProfile(const CP::TeamProfilePackage& package);
    static std::string WritePracticePlanProfile(const CP::PracticePlanProfilePackage& package);
};

}  // namespace kelv
