/*
 * Gathers the fixed vocabulary shared with the server in one place and builds the addresses that
 * depend on configured hosts. The fixed part is compile-time data and needs no set-up. The address
 * part goes through private host storage that URIManager, as a friend, can fill; it should do so
 * before the first address is requested, because an address already handed out is a plain string
 * that doesn't follow later changes. The constants are inline in this header, so changing a value
 * means rebuilding whatever includes it.
 */
#pragma once
// Every address, path, header name, communication text, JSON key, file extension and asset type
// name of the server side. Texts are views of string literals, valid for the whole run; the
// user-facing ones keep the app's wording byte for byte (misspellings, two blanks after a full
// stop). The address "constants" are the environment's host (a setting, see URIManager::SetHosts)
// followed by a fixed path, without the scheme; they read the hosts at each call.

#include <string>
#include <string_view>

namespace kelv {

// The friend declaration below needs just the name, so the full header of this class isn't
// included here.
class URIManager;

class CommunicationConstants {
public:
    // All members are static, so an object would carry no state; deleting the constructor makes an
    // attempt to create one a compile error.
    CommunicationConstants() = delete;

    // ========================================================================================
    // [SECTION] Addresses: host + path, no scheme
    // ========================================================================================
    static std::string DevelopmentAPIURL();  // host + "/app/kelvapi"
    // Each address call locks and copies the whole host set, then returns a new string. Code that
    // needs the same address many times can keep the result, as long as the hosts don't change in
    // between.
    static std::string ProductionAPIURL();
    static std::string TestAPIURL();
    static std::string DevelopmentWebsiteURL();  // host + "/app"
    static std::string ProductionWebsiteURL();
    static std::string TestWebsiteURL();
    // Ends without a slash, since nothing is appended to the host. A caller that adds a path must
    // begin it with one.
    static std::string DevelopmentCoachsPageWebsiteURL();  // the host alone
    static std::string ProductionCoachsPageWebsiteURL();
    static std::string TestCoachsPageWebsiteURL();
    static std::string DevelopmentWebsiteForgotPasswordURL();  // host + "/app/forgot.php"
    static std::string ProductionWebsiteForgotPasswordURL();
    static std::string TestWebsiteForgotPasswordURL();
    static std::string DevelopmentWebsiteExternalSignInURL();  // host + "/app/signin.php"
    static std::string ProductionWebsiteExternalSignInURL();
    static std::string TestWebsiteExternalSignInURL();
    static std::string DevelopmentWebsiteKELVSignUpURL();  // host + "/app/signup.php"
    static std::string ProductionWebsiteKELVSignUpURL();
    static std::string TestWebsiteKELVSignUpURL();
    // host + "/app/app/sportsengineauth.php"; the test environment's folder is a setting.
    static std::string DevelopmentWebsiteSportsEngineExternalLoginURL();
    // The folder is part of the literal here, as it is for development; the bridge path setting
    // has no effect on either of them.
    static std::string ProductionWebsiteSportsEngineExternalLoginURL();
    static std::string TestWebsiteSportsEngineExternalLoginURL();
    // host + "/app/app/teamsnapauth.php"; the test environment's folder is a setting.
    static std::string DevelopmentWebsiteTeamSnapExternalLoginURL();
    static std::string ProductionWebsiteTeamSnapExternalLoginURL();
    // Uses the same folder setting as the SportsEngine address for test, so changing that setting
    // moves both sign-in pages together.
    static std::string TestWebsiteTeamSnapExternalLoginURL();

    // Ends with its two slashes while the address functions begin with the host, so the parts join
    // with nothing in between. Before C++26 std::string has no operator+ for a string_view: start
    // from std::string(SecureURIScheme) or use append.
    static constexpr std::string_view SecureURIScheme = "https://";
    static constexpr std::string_view UnsecureURIScheme = "http://";

    // ========================================================================================
    // [SECTION] Queue timing
    // ========================================================================================
    static constexpr int MaxNumSimultaneousDownloads = 6;
    // In seconds, not milliseconds. A quarter is a power of two, so the float is exact and four
    // intervals add up to precisely 1 second.
    static constexpr float TimeBetweenDownloadQueueReviewsInSeconds = 0.25f;
    // Equal to the download interval but a separate constant, so either queue's timing can change
    // without touching the other.
    static constexpr float TimeBetweenEventQueueReviewsInSeconds = 0.25f;

    // ========================================================================================
    // [SECTION] Server interface path segments, header and parameter names
    // ========================================================================================
    static constexpr std::string_view APIActions = "actions";
    // Path segments have no slash at either end, so whoever joins them supplies it: the production
    // address ending in "/app/kelvapi" needs "/" before "assets" to give "/app/kelvapi/assets".
    static constexpr std::string_view APIAssets = "assets";
    static constexpr std::string_view APIAuthenticate = "authenticate";
    static constexpr std::string_view APIConfiguration = "configurations";
    static constexpr std::string_view APIInfo = "info";
    static constexpr std::string_view APILogout = "logout";
    static constexpr std::string_view APIPracticePlans = "practiceplans";
    static constexpr std::string_view APITeams = "teams";
    static constexpr std::string_view APIUsers = "users";
    // Two path segments in one text, the only entry here with a slash inside. Percent-encoding it
    // as a single segment would turn the slash into %2F and change the path.
    static constexpr std::string_view APIUsersMe = "users/me";
    // HTTP header names are compared without regard to case. The parameter name below has no such
    // rule and should be sent exactly as written.
    static constexpr std::string_view HeaderAuthenticationTokenName = "Authorization";
    // Same text as AuthenticationTokenField, but this one names a request parameter and the other
    // a JSON key, so they can change independently.
    static constexpr std::string_view ParameterAuthenticationToken = "token";

    // ========================================================================================
    // [SECTION] Communication texts (user-facing)
    // ========================================================================================
    static constexpr std::string_view BadRequestError = "There was an error in the request.";
    static constexpr std::string_view CommunicationAbortedByUserError =
        "The connection was aborted by the user.";
    static constexpr std::string_view CurrentlyProcessingLoginError =
        "Login is currently being processed.  Please wait.";
    static constexpr std::string_view IncompleteInformationReturnedError =
        "The information returned from the server is incomplete.";
    // Doesn't say which of the two entries was wrong, so the text alone doesn't reveal whether the
    // username exists.
    static constexpr std::string_view InvalidLoginError =
        "The username and/or password are not valid.  Please try again.";
    static constexpr std::string_view InvalidProcessingParameterError =
        "There were invalid processing parameters.";
    static constexpr std::string_view InternetIsNotCurrentlyAvailableTryAgain =
        "The Internet is not currently available.  Please check your connectivity and/or try again later.";
    static constexpr std::string_view MediaNotAvailableOfflineError =
        "This media is not currently available in offline mode.  Connect to a network to download it.";
    static constexpr std::string_view MissingExpectedUserDataError =
        "The call did not container expected user data.";
    static constexpr std::string_view NotAllowedError = "You are not allowed to perform that function.";
    static constexpr std::string_view NotLoggedInError = "You are not currently logged into the system.";
    static constexpr std::string_view ResourceNotFoundError = "The resource could not be found.";
    static constexpr std::string_view SeeOtherError = "The resource already exists";
    // Differs from the next text in its opening words only, but the cases are not alike: without a
    // connection the request was not delivered, so repeating it can't apply it twice.
    static constexpr std::string_view ServerConnectionTimedOutError =
        "Connection to the server timed out.  Make sure you have good Internet connectivity and try again.";
    // Here the request may already have reached the server and been carried out. Repeating one
    // that changes data can therefore apply it a second time.
    static constexpr std::string_view ServerResponseTimedOutError =
        "Response from the server timed out.  Make sure you have good Internet connectivity and try again.";
    static constexpr std::string_view ServerUnavailableError =
        "There server is temporarily unavaiable.  Please make sure you have a good Internet connection.";
    static constexpr std::string_view UnableToDisplayThisTypeOfMediaError =
        "Unable to display this type of media.";
    static constexpr std::string_view UnableToProcessServerResponseError =
        "Unable to process the server response.  Please try again later.";
    static constexpr std::string_view UnknownResponseCodeError = "There was an unknown response code.";
    static constexpr std::string_view UnknownErrorContactSupportError =
        "An unknown error occured.  Please contact support.";

    // ========================================================================================
    // [SECTION] JSON keys
    // ========================================================================================
    // Usage action.
    static constexpr std::string_view ActionCodeField = "actionCode";
    static constexpr std::string_view ActionTargetField = "actionTarget";
    static constexpr std::string_view ActionDateTimeField = "actionDateTime";

    // Asset description and search.
    static constexpr std::string_view AssetDescriptionField = "description";
    static constexpr std::string_view AssetFileNameField = "fileName";
    // JSON names are case-sensitive, so "id" or "Id" would not find this entry. The other
    // identifier keys below follow the same pattern with a capital "ID" at the end, as in
    // "userID".
    static constexpr std::string_view AssetIDField = "ID";
    // The same text serves as NameField and TeamsNameField. Each constant belongs to its own kind
    // of object, so a changed key in one object needs a change in that constant alone.
    static constexpr std::string_view AssetNameField = "name";
    static constexpr std::string_view AssetSearchResultsField = "searchResults";
    // The constant speaks of a server location while the key is just "location". Practice plan
    // entries use "assetLocation" for the same part, so the two are not interchangeable.
    static constexpr std::string_view AssetServerLocationField = "location";
    static constexpr std::string_view AssetTypeField = "type";
    static constexpr std::string_view AssetVersionField = "version";

    // Sign-in and user.
    static constexpr std::string_view AuthenticationTokenField = "token";
    static constexpr std::string_view ConfigurationIDField = "configurationID";
    static constexpr std::string_view LanguageCodeField = "languageCode";
    static constexpr std::string_view UsernameField = "username";
    static constexpr std::string_view PasswordField = "password";
    static constexpr std::string_view UserIDField = "userID";
    static constexpr std::string_view UserFirstNameField = "firstName";
    static constexpr std::string_view UserLastNameField = "lastName";
    static constexpr std::string_view TeamsField = "teams";
    static constexpr std::string_view TeamIDField = "teamID";

    // Configuration.
    static constexpr std::string_view NameField = "name";
    static constexpr std::string_view VersionField = "version";
    static constexpr std::string_view ClubNameField = "clubName";
    // The club image has no object of its own in these keys: its ID, file name, type, name,
    // location and version lie flat beside the configuration's fields, told apart by the
    // "clubImageAsset" prefix.
    static constexpr std::string_view ClubImageAssetIDField = "clubImageAssetID";
    static constexpr std::string_view ClubImageAssetFileNameField = "clubImageAssetFileName";
    // The constant says Format but the key ends in "Type". The same holds for the logo, sport,
    // sport configuration and practice plan asset keys, so search by key text when tracing a
    // server reply.
    static constexpr std::string_view ClubImageAssetFormatField = "clubImageAssetType";
    static constexpr std::string_view ClubImageAssetNameField = "clubImageAssetName";
    static constexpr std::string_view ClubImageAssetServerLocationField = "clubImageAssetLocation";
    static constexpr std::string_view ClubImageAssetVersionField = "clubImageAssetVersion";
    // Major and minor come under separate keys, so they must be compared as two integers, major
    // first. Version 2.10 is newer than 2.9, but joined and read as decimals 2.10 would count as
    // the smaller.
    static constexpr std::string_view CurrentVersionMajorField = "currentVersionMajor";
    static constexpr std::string_view CurrentVersionMinorField = "currentVersionMinor";
    static constexpr std::string_view CurrentVersionMessageField = "currentVersionMessage";
    // This pair is separate from the current version above and has a message key of its own, so a
    // reply can carry a current version of 3.2 and a forced-upgrade version of 3.0 side by side.
    static constexpr std::string_view ForceUpgradeVersionMajorField = "forceUpgradeVersionMajor";
    static constexpr std::string_view ForceUpgradeVersionMinorField = "forceUpgradeVersionMinor";
    static constexpr std::string_view ForceUpgradeMessageField = "forceUpgradeMessage";

    // Team.
    static constexpr std::string_view TeamsNameField = "name";
    static constexpr std::string_view TeamsAnnoucementField = "announcement";
    // First of three flat asset groups in a team, each with the same six parts. The prefixes
    // "logoImageAsset", "sportAsset" and "sportConfigurationAsset" keep them apart in one object.
    static constexpr std::string_view TeamsLogoImageAssetIDField = "logoImageAssetID";
    static constexpr std::string_view TeamsLogoImageAssetFileNameField = "logoImageAssetFileName";
    static constexpr std::string_view TeamsLogoImageAssetFormatField = "logoImageAssetType";
    static constexpr std::string_view TeamsLogoImageAssetNameField = "logoImageAssetName";
    static constexpr std::string_view TeamsLogoImageAssetServerLocationField = "logoImageAssetLocation";
    static constexpr std::string_view TeamsLogoImageAssetVersionField = "logoImageAssetVersion";
    // The server's word for what the constants elsewhere call a game is "sport", here as in the
    // asset type names further down.
    static constexpr std::string_view TeamSportAssetIDFieldd = "sportAssetID";
    static constexpr std::string_view TeamSportAssetFileNameField = "sportAssetFileName";
    static constexpr std::string_view TeamSportAssetFormatField = "sportAssetType";
    static constexpr std::string_view TeamSportAssetNameField = "sportAssetName";
    static constexpr std::string_view TeamSportAssetServerLocationField = "sportAssetLocation";
    static constexpr std::string_view TeamSportAssetVersionField = "sportAssetVersion";
    // Not an extension of the sport key above: "Configuration" stands in the middle, so this key
    // can't be made by adding a suffix to "sportAsset".
    static constexpr std::string_view TeamSportConfigurationAssetIDFieldd = "sportConfigurationAssetID";
    static constexpr std::string_view TeamSportConfigurationAssetFileNameField =
        "sportConfigurationAssetFileName";
    static constexpr std::string_view TeamSportConfigurationAssetFormatField = "sportConfigurationAssetType";
    static constexpr std::string_view TeamSportConfigurationAssetNameField = "sportConfigurationAssetName";
    static constexpr std::string_view TeamSportConfigurationAssetServerLocationField =
        "sportConfigurationAssetLocation";
    static constexpr std::string_view TeamSportConfigurationAssetVersionField =
        "sportConfigurationAssetVersion";
    static constexpr std::string_view PracticePlansField = "practicePlans";
    static constexpr std::string_view PracticePlanIDField = "practicePlanID";
    // Version of a plan under the longer key that goes with "practicePlanID". The plan's own
    // fields use PracticePlanVersionField1, "version"; taking one key for the other finds no
    // value.
    static constexpr std::string_view PracticePlanVersionField2 = "practicePlanVersion";

    // Practice plan. Supporting-asset entries are read with the practice plan's own asset keys;
    // the three supporting-asset keys are declared and not read.
    static constexpr std::string_view PracticePlanDescriptionField = "description";
    static constexpr std::string_view PracticePlanPracticeDateField = "practiceDate";
    static constexpr std::string_view PracticePlanPracticeLocationField = "practiceLocation";
    static constexpr std::string_view PracticePlanTitleField = "title";
    // The short form, next to the plan's title and date. The numbered suffixes tell apart two
    // different keys, not two versions of one format.
    static constexpr std::string_view PracticePlanVersionField1 = "version";
    // Entries of this list use keys with an "asset" prefix, where a plain asset description has
    // none: the identifier is "assetID" here and "ID" there. Code that reads one form can't read
    // the other unchanged.
    static constexpr std::string_view PracticePlanAssetsField = "practicePlanAssets";
    static constexpr std::string_view PracticePlanAssetDescriptionField = "assetDescription";
    static constexpr std::string_view PracticePlanAssetFileNameField = "assetFileName";
    static constexpr std::string_view PracticePlanAssetFormatField = "assetType";
    static constexpr std::string_view PracticePlanAssetIDField = "assetID";
    static constexpr std::string_view PracticePlanAssetNameField = "assetName";
    static constexpr std::string_view PracticePlanAssetServerLocationField = "assetLocation";
    static constexpr std::string_view PracticePlanAssetVersionField = "assetVersion";
    static constexpr std::string_view PracticePlanSupportingAssetsField = "supportingAssets";
    static constexpr std::string_view PracticePlanSupportingAssetIDField = "supportingAssetID";
    static constexpr std::string_view PracticePlanSupportingAssetTypeField = "supportingAssetType";
    static constexpr std::string_view PracticePlanSupportingAssetVersionField = "supportingAssetVersion";

    // ========================================================================================
    // [SECTION] File extensions. Game and game configuration carry their dot in both forms:
    // compare downloaded names with the ...WithDot forms only.
    // ========================================================================================
    static constexpr std::string_view AudioFileExtension = "mp3";
    // The dot matters in a suffix test: "songmp3" ends with "mp3" but not with ".mp3", so the
    // shorter form would accept a name that has no extension.
    static constexpr std::string_view AudioFileExtensionWithDot = ".mp3";
    // Adding a dot in front, as the other plain extensions need, would give "play..3pg" for a file
    // named "play".
    static constexpr std::string_view GameFileExtension = ".3pg";
    static constexpr std::string_view GameFileExtensionWithDot = ".3pg";
    static constexpr std::string_view GameConfigurationFileExtension = ".3pc";
    static constexpr std::string_view GameConfigurationFileExtensionWithDot = ".3pc";
    static constexpr std::string_view ImageFileExtension = "png";
    // Comparison of string views is byte for byte, so "LOGO.PNG" doesn't match until the name has
    // been lowered to "logo.png".
    static constexpr std::string_view ImageFileExtensionWithDot = ".png";
    // Differs from the game and game configuration extensions in its last letter only, so a test
    // must compare the whole extension and not just its beginning.
    static constexpr std::string_view PlaybookFileExtension = "3px";
    static constexpr std::string_view PlaybookFileExtensionWithDot = ".3px";
    static constexpr std::string_view PlaybookModelFileExtension = "fbx";
    static constexpr std::string_view PlaybookModelFileExtensionWithDot = ".fbx";
    // Not the "3tx" that downloaded technique files are named with (ApplicationConstants).
    static constexpr std::string_view TechniqueFileExtension = "3fb";
    static constexpr std::string_view TechniqueFileExtensionWithDot = ".3fb";

    // ========================================================================================
    // [SECTION] Asset type names, as the server writes them in "type" and "assetType"
    // ========================================================================================
    static constexpr std::string_view AudioAssetTypeName = "audio";
    // The type names are all lower case with no blank, dash or underscore, even where two words
    // meet. A text built from an enumerator name such as CoachBreak must be lowered before it is
    // compared.
    static constexpr std::string_view CoachBreakAssetTypeName = "coachbreak";
    static constexpr std::string_view ClosedCaputTypeName = "closedcaption";
    static constexpr std::string_view CommentAssetTypeName = "comment";
    static constexpr std::string_view DocumentAssetTypeName = "document";
    // A prefix of the next name: "sportconfiguration" also starts with "sport". Compare for
    // equality, since a starts-with test would take a game configuration for a game.
    static constexpr std::string_view GameAssetTypeName = "sport";
    static constexpr std::string_view GameConfigurationAssetTypeName = "sportconfiguration";
    static constexpr std::string_view ImageAssetTypeName = "image";
    static constexpr std::string_view LinkAssetTypeName = "link";
    static constexpr std::string_view OtherAssetTypeName = "other";
    static constexpr std::string_view PlaybookModelAssetTypeName = "model";
    static constexpr std::string_view PlaybookAssetTypeName = "playbook";
    static constexpr std::string_view TechniqueAssetTypeName = "technique";
    static constexpr std::string_view VideoAssetTypeName = "video";
    static constexpr std::string_view WaterBreakAssetTypeName = "waterbreak";

private:
    // Gives one outside class access to the host types and setters below. Other code can read the
    // hosts just as part of a finished address, so changes to the settings have a single way in.
    friend class URIManager;

    // One environment's host as configured: the host name or address with an optional port, and
    // whether it was given with an explicit plain "http://" (allowed for loopback hosts only).
    struct ServerHost {
        // Holds no scheme and should have no slash at the end, because the appended paths begin
        // with one: "localhost:8080/" would give "localhost:8080//app". Empty until it is stored.
        std::string mHost;
        // False by default, so a host counts as plain only when that was set explicitly. The
        // address functions don't look at it, as they return no scheme.
        bool mPlainLoopback = false;
    };
    // Kept as one value so that a single copy under the lock captures hosts and folder from the
    // same moment. A new setting added here is carried along by GetHosts without further code.
    struct ServerHosts {
        ServerHost mDevelopment;
        ServerHost mTest;
        ServerHost mProduction;
        // Must begin with a slash and end without one, since it is placed directly between the
        // host and "/sportsengineauth.php" or "/teamsnapauth.php". StoreHosts leaves it alone, so
        // this default stays until StoreTestBridgePath replaces it.
        std::string mTestBridgePath = "/app/app/app";
    };

    static ServerHosts& Storage();  // guarded by a mutex in the .cpp
    // Locks a mutex that isn't recursive, so it must not be called while the same thread already
    // holds it, for instance from inside one of the setters.
    static ServerHosts GetHosts();
    static void StoreHosts(const ServerHost& development, const ServerHost& test,
                           const ServerHost& production);
    // Separate from StoreHosts, with a lock of its own: a reader running between the two calls can
    // see new hosts with the old folder. Set both before addresses are requested.
    static void StoreTestBridgePath(const std::string& path);
};

}  // namespace kelv
