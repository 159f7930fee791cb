/*
 * Gathers the app's shared values in one class that is used only through its name. Related values
 * stand together as a default with its minimum and maximum, a folder with the names inside it, or
 * a message with its variants. The bounds are plain numbers: nothing here clamps a value, so the
 * code that takes input has to apply them. Some values repeat others as text;
 * ApplicationConstants.cpp checks the template paths and the place of the last extension, and
 * other repeats must be kept in step by hand.
 */
#pragma once
// Names, limits, defaults, resource paths and user-facing texts that the whole app shares. Every
// value is fixed at compile time. Texts are views of string literals: valid for the whole run.
// User-facing texts keep the app's own wording byte for byte, misspellings and the two blanks after
// a full stop included; screens and tests compare with them.

#include "platform/math/Math.h"

#include <array>
#include <string_view>

namespace kelv {

// Static constexpr members are implicitly inline, so this header can be included in many source
// files without duplicate definitions. Being constants, they are also ready before any other
// static object is built.
class ApplicationConstants {
public:
    // There is no state to hold, so an object of this class would be a mistake; the compiler
    // refuses it.
    ApplicationConstants() = delete;

    // ========================================================================================
    // [SECTION] Names
    // ========================================================================================
    static constexpr std::string_view DefaultTeamName = "Team KELV Sports";
    static constexpr std::string_view DefaultCameraFocusName = "CameraFocus";
    static constexpr std::string_view DefaultHighlightName = "Highlight";
    static constexpr std::string_view DefaultRouteName = "Route";
    static constexpr std::string_view DefaultTrailName = "Trail";
    // ISO 8601 round-trip date-time: fractional seconds and the time-zone offset.
    static constexpr std::string_view DateTimeFormatSpecifier = "o";
    static constexpr std::string_view EmptyString = "";
    // Not what decides whether the state file is encrypted (LocalStorageEncryptionEnabled does);
    // nothing reads it.
    static constexpr bool UseEncryptedStateFile = false;
    // Given as bytes from 0 to 255, unlike the fractions used for the display colours below. The
    // dots in content/SpinnerFrames.cpp repeat 12, 191, 121 as plain numbers, so a change here has
    // to be made there too if the spinner is to match.
    static constexpr Color KELVBlueColor = Color::FromBytes(12, 191, 121, 255);

    static constexpr std::string_view SplashSceneName = "SplashScene";
    static constexpr std::string_view MainSceneName = "MainScene";
    static constexpr std::string_view ThreeDPlaybooksSceneName = "ThreeDPlaybooksScene";
    static constexpr std::string_view ThreeDTechniquesSceneName = "ThreeDTechniquesScene";

    // ========================================================================================
    // [SECTION] Sign-in texts
    // ========================================================================================
    static constexpr std::string_view DefaultUsernamePlaceholderText = "Enter Email / Username";
    static constexpr std::string_view DefaultPasswordPlaceholderText = "Enter Password";
    static constexpr std::string_view ExternalLoginActiveUsernamePlaceholderText = "";
    static constexpr std::string_view ExternalLoginActivePasswordPlaceholderText = "";

    // ========================================================================================
    // [SECTION] Audio
    // ========================================================================================
    static constexpr int VolumeMinLevel = 0;
    // Levels are whole numbers and both ends are included, which makes eleven settings with 0
    // among them.
    static constexpr int VolumeMaxLevel = 10;
    // Equal to the maximum. If the maximum is lowered, this has to come down with it.
    static constexpr int VolumeDefaultLevel = 10;
    // One level as a share of full volume: 10 levels of 0.1 make 1.0, and level 7 is 0.7. It has
    // to change together with VolumeMaxLevel, or the top level would no longer come to exactly
    // 1.0.
    static constexpr float VolumeNormalizedStepValue = 0.1f;
    static constexpr float AudioStateCheckDelayTimeInSeconds = 0.5f;
    // A SoundManager::GUIEffect value (3 is ButtonPress02).
    static constexpr int DefaultButtonSound = 3;

    // ========================================================================================
    // [SECTION] Timing and limits
    // ========================================================================================
    static constexpr float OnePlayTickInSeconds = 0.1f;
    // Ten minutes. The names in this group carry their unit, seconds or days, and the types do
    // not, so a value must be converted before it is compared with one of another unit.
    static constexpr float ActionManagerMaximumActionQuietTimeInSeconds = 600.0f;
    static constexpr float ActionManagerQueueProcessingTimeoutInSeconds = 1.0f;
    static constexpr bool ActionManagerSendAllActions = true;
    // Four hours, 24 times the quiet time above.
    static constexpr float ActionManagerUserInactivityTimeoutInSeconds = 14400.0f;
    // In days, where the limits above are in seconds: 32 days are 2,764,800 seconds.
    static constexpr int ActionManagerMaximumStoredActionLifeInDays = 32;
    // A limit by count beside the one by age. They are independent: a stored action can be young
    // enough and still be one too many.
    static constexpr int ActionManagerMaxNumStoredActions = 2000;
    static constexpr int StorageManagerMaxNumAssetsToLoad = 1000;
    static constexpr int UserSessionMaxNumItemsInList = 1000;
    // One minute.
    static constexpr float ApplicationManagerCheckForUserTimeoutInSeconds = 60.0f;

    // ========================================================================================
    // [SECTION] Animation names
    // ========================================================================================
    static constexpr std::string_view AnimationClipDefaultAnimationName = "DefaultAnimation";
    static constexpr std::string_view AnimationDefaultControllerName = "DefaultAnimatorController";
    static constexpr std::string_view AnimationOverrideControllerName = "OverrideController";

    // ========================================================================================
    // [SECTION] Display defaults
    // ========================================================================================
    static constexpr bool AllBallRoutesDefaultActive = false;
    static constexpr bool AllBallTrailsDefaultActive = false;
    static constexpr bool AllPlayerRoutesDefaultActive = false;
    static constexpr bool AllPlayerTrailsDefaultActive = false;
    // The featured group has a switch for the balls and players themselves as well as for their
    // routes and trails; the "All" group has only routes and trails.
    static constexpr bool FeaturedBallsDefaultActive = false;
    static constexpr bool FeaturedBallRoutesDefaultActive = false;
    static constexpr bool FeaturedBallTrailsDefaultActive = false;
    static constexpr bool FeaturedPlayersDefaultActive = false;
    static constexpr bool FeaturedPlayerRoutesDefaultActive = false;
    static constexpr bool FeaturedPlayerTrailsDefaultActive = false;

    // Red, green, blue and opacity as fractions of 1, here a very dark grey at full opacity. The
    // ten colours are equal but separate, one for each switch above, so one can be changed without
    // touching the rest.
    static constexpr Color AllBallRoutesDefaultColor{0.1f, 0.1f, 0.1f, 1.0f};
    static constexpr Color AllBallTrailsDefaultColor{0.1f, 0.1f, 0.1f, 1.0f};
    static constexpr Color AllPlayerRoutesDefaultColor{0.1f, 0.1f, 0.1f, 1.0f};
    static constexpr Color AllPlayerTrailsDefaultColor{0.1f, 0.1f, 0.1f, 1.0f};
    static constexpr Color FeaturedBallsDefaultColor{0.1f, 0.1f, 0.1f, 1.0f};
    static constexpr Color FeaturedBallRoutesDefaultColor{0.1f, 0.1f, 0.1f, 1.0f};
    static constexpr Color FeaturedBallTrailsDefaultColor{0.1f, 0.1f, 0.1f, 1.0f};
    static constexpr Color FeaturedPlayersDefaultColor{0.1f, 0.1f, 0.1f, 1.0f};
    static constexpr Color FeaturedPlayerRoutesDefaultColor{0.1f, 0.1f, 0.1f, 1.0f};
    static constexpr Color FeaturedPlayerTrailsDefaultColor{0.1f, 0.1f, 0.1f, 1.0f};

    // The highlight offsets are 0 for the ball, 0.02 for a player and 0.04 for the focus.
    // Highlights at one spot then lie 0.02 apart; equal offsets would put them in the same plane,
    // where surfaces flicker as they compete for the same depth.
    static constexpr float BallHighlightDefaultHeightOffset = 0.0f;
    static constexpr float FocusHightlightDefaultHeightOffset = 0.04f;
    static constexpr float PlayerHighlightDefaultHeightOffset = 0.02f;
    // Higher than the highest default highlight at 0.04, so a route passes over highlights and not
    // through them.
    static constexpr float BallRouteDefaultHeightOffset = 0.1f;
    static constexpr float BallRouteDefaultWidth = 0.2f;
    static constexpr float BallTrailDefaultTimeToLive = 1.0f;
    // A trail has two widths where a route has one. The ball's narrows to half, from 0.2 to 0.1.
    static constexpr float BallTrailDefaultStartWidth = 0.2f;
    static constexpr float BallTrailDefaultEndWidth = 0.1f;
    // Between the focus highlight at 0.04 and the routes at 0.1, so the ball's trail shares a
    // height with neither.
    static constexpr float BallTrailDefaultHeightOffset = 0.05f;
    // The same height and width as the ball's route, but set separately; changing one leaves the
    // other as it is.
    static constexpr float PlayerRouteDefaultHeightOffset = 0.1f;
    static constexpr float PlayerRouteDefaultWidth = 0.2f;
    // A player's trail lasts 2.5 times as long as the ball's and narrows to a third of its
    // starting width, from 0.3 to 0.1.
    static constexpr float PlayerTrailDefaultTimeToLive = 2.5f;
    static constexpr float PlayerTrailDefaultStartWidth = 0.3f;
    static constexpr float PlayerTrailDefaultEndWidth = 0.1f;
    // The same height as the routes, unlike the ball's trail.
    static constexpr float PlayerTrailDefaultHeightOffset = 0.1f;

    // Offsets may be negative, which places a highlight below its reference height. The defaults
    // of 0, 0.02 and 0.04 lie near the middle of this range.
    static constexpr float HighlightHeightOffsetMinimum = -10.0f;
    static constexpr float HighlightHeightOffsetMaximum = 10.0f;
    static constexpr float RouteHeightOffsetMinimum = -10.0f;
    static constexpr float RouteHeightOffsetMaximum = 10.0f;
    // Above zero, because a route with no width would have no area to draw. The default of 0.2
    // lies well inside the range.
    static constexpr float RouteWidthMinimum = 0.01f;
    static constexpr float RouteWidthMaximum = 5.0f;
    static constexpr float TrailHeightOffsetMinimum = -10.0f;
    static constexpr float TrailHeightOffsetMaximum = 10.0f;
    // Above zero, so that even the shortest trail exists for a moment. The defaults of 1 and 2.5
    // lie inside the range.
    static constexpr float TrailTimeToLiveMinimum = 0.1f;
    static constexpr float TrailTimeToLiveMaximum = 10.0f;
    // Applies to both ends of a trail; a tapering trail can therefore come down to 0.01 but not to
    // a point.
    static constexpr float TrailWidthMinimum = 0.01f;
    static constexpr float TrailWidthMaximum = 5.0f;

    // ========================================================================================
    // [SECTION] Route display modes
    // ========================================================================================
    static constexpr float RouteModeLengthMinimumDistanceBehind = 0.01f;
    // The part behind and the part ahead have limits of their own, so the two lengths can differ.
    // Neither can be zero in this mode.
    static constexpr float RouteModeLengthMinimumDistanceAhead = 0.01f;
    static constexpr float RouteModeLengthMaximumDistanceBehind = 10.0f;
    static constexpr float RouteModeLengthMaximumDistanceAhead = 10.0f;
    // Counted in whole waypoints. Zero is allowed here, unlike in the modes by length and by time,
    // so either side can be left out entirely.
    static constexpr int RouteModePartialMinimumWaypointsBehind = 0;
    static constexpr int RouteModePartialMinimumWaypointsAhead = 0;
    static constexpr int RouteModePartialMaximumWaypointsBehind = 100;
    static constexpr int RouteModePartialMaximumWaypointsAhead = 100;
    // In seconds. The lower bound matches that of the length mode, while the upper one is ten
    // times as large, 100 against 10.
    static constexpr float RouteModeTimedMinimumTimeInSecondsBehind = 0.01f;
    static constexpr float RouteModeTimedMinimumTimeInSecondsAhead = 0.01f;
    static constexpr float RouteModeTimedMaximumTimeInSecondsBehind = 100.0f;
    static constexpr float RouteModeTimedMaximumTimeInSecondsAhead = 100.0f;

    // ========================================================================================
    // [SECTION] Main-screen board
    // ========================================================================================
    static constexpr std::string_view ChalkboardPracticePlanDescriptionHeaderText =
        "Practice Plan Description:";
    static constexpr std::string_view ChalkboardTeamAnnoucementHeaderText = "Team Annoucement:";
    static constexpr std::string_view ChalkboardNoMessage = "No messages";
    static constexpr std::string_view ChalkboardNoPracticePlanDescription = "No practice plan description";
    static constexpr std::string_view ChalkboardNoTeamAnnoucement = "No team annoucement";
    // Stepping up from the minimum of 10 by 4 gives 98 after 22 steps and then 102, so reaching
    // the maximum of 100 needs a clamp and not just a test for equality.
    static constexpr int ChalkboardFontSizeDelta = 4;
    static constexpr int ChalkboardMinimumFontSize = 10;
    static constexpr int ChalkboardMaximumFontSize = 100;

    // ========================================================================================
    // [SECTION] Content bundles and resources
    // ========================================================================================
    static constexpr std::string_view ModelAssetBundleName = "playmodels";
    static constexpr std::string_view TechniqueAssetBundleName = "techniqueanimations";
    // The shared bundle's name with "andenc" joined on directly. There is no hyphen, unlike in the
    // ending for individual bundles below.
    static constexpr std::string_view ModelEncryptedAssetBundleName = "playmodelsandenc";
    static constexpr std::string_view TechniqueEncryptedAssetBundleName = "techniqueanimationsandenc";
    // Brings its own hyphen, so it is appended as it stands: "spinturn_b_blu" becomes
    // "spinturn_b_blu-andenc". The two shared names above cannot be built with it.
    static constexpr std::string_view IndividiualAssetBundleNameExtension = "-andenc";

    static constexpr std::string_view AnimationsResourceDirectory = "Animations";  // not used at run time
    static constexpr std::string_view AudioResourceDirectory = "Audio";
    static constexpr std::string_view GameAndConfigurationResourceDirectory = "GameAndConfiguration";
    // content/SpinnerFrames.cpp writes its frames to this same path below the resources folder and
    // spells it out again, so the two have to change together.
    static constexpr std::string_view ImageSpinnerResourceDirectory = "SpritesAndTextures/SpinnerAnimation";
    // The parent of the spinner's folder, so anything that walks it with its subfolders also meets
    // the spinner's frames.
    static constexpr std::string_view MediaIconAndImageResourceDirectory = "SpritesAndTextures";
    static constexpr std::string_view PlaybookModelsRemovedFromResourceDirectory =
        "Models";  // not used at run time
    static constexpr std::string_view PlaybookModelsResourceDirectory = "Plays/Models";
    static constexpr std::string_view PlaybooksResourceDirectory = "Plays/Playbooks";
    static constexpr std::string_view TechniqueModelsResourceDirectory =
        "Techniques-LegacyRig-WithControllers";
    // Ends with a slash, unlike the folders above, because the full template paths are this text
    // followed directly by the name. The checks in ApplicationConstants.cpp fail if the slash is
    // dropped.
    static constexpr std::string_view TemplateSceneObjectResourceDirectory = "Templates/";

    // The resource lists are built into the app; these names of their source files and of the
    // generated classes are not used at run time.
    static constexpr std::string_view AudioResourceListFileName = "AudioResourceList.txt";
    static constexpr std::string_view PlaybookModelsResourceListFileName = "PlaybookModelsResourceList.txt";
    static constexpr std::string_view PlaybooksResourceListFileName = "PlaybooksResourceList.txt";
    static constexpr std::string_view TechniquesResourceListFileName = "TechniquesResourceList.txt";
    // The shared ending of the four list names above. Nothing ties them together, so renaming one
    // side leaves the other unchanged.
    static constexpr std::string_view ResourceListFileNameAddOn = "ResourceList.txt";
    static constexpr std::string_view GeneratedFileDirectory = "Generated";
    // Each generated class file has the same stem as its list: AudioResourceList.txt goes with
    // AudioResourceList.cpp.
    static constexpr std::string_view AudioResourceListClassFileName = "AudioResourceList.cpp";
    static constexpr std::string_view PlaybooksResourceListClassFileName = "PlaybooksResourceList.cpp";
    static constexpr std::string_view PlaybookModelsResourceListClassFileName =
        "PlaybookModelsResourceList.cpp";
    static constexpr std::string_view TechniquesResourceListClassFileName = "TechniquesResourceList.cpp";

    // ========================================================================================
    // [SECTION] Object templates (resource paths are the template folder followed by the name)
    // ========================================================================================
    static constexpr std::string_view TemplateDaisSceneObjectName = "DaisController";
    static constexpr std::string_view TemplateRouteSceneObjectName = "RouteController";
    static constexpr std::string_view TemplateTrailSceneObjectName = "TrailController";
    static constexpr std::string_view TemplateCameraShotButtonName = "CameraShotButtonController";
    static constexpr std::string_view TemplateMediaButtonName = "MediaButtonController";
    // The one template name here without a full path below; its path has to be put together from
    // the folder and this name.
    static constexpr std::string_view TemplateMainMenuItemButtonName = "MainMenuItemButtonController";
    // The full paths are written out because a string_view only refers to characters and cannot
    // hold the result of joining two others. When a template is renamed, its name and its path
    // both have to change, or the build stops.
    static constexpr std::string_view FullyQualifiedTemplateCameraShotButtonName =
        "Templates/CameraShotButtonController";
    static constexpr std::string_view FullyQualifiedTemplateMediaButtonName =
        "Templates/MediaButtonController";
    static constexpr std::string_view FullyQualifiedTemplateObjectDaisName = "Templates/DaisController";
    static constexpr std::string_view FullyQualifiedTemplateObjectRouteName = "Templates/RouteController";
    static constexpr std::string_view FullyQualifiedTemplateObjectTrailName = "Templates/TrailController";

    // ========================================================================================
    // [SECTION] Media icons (sprite names; coach breaks and comments share one)
    // ========================================================================================
    static constexpr std::string_view MediaIconAudio = "element-type-audio-128x128-new";
    static constexpr std::string_view MediaIconCoachBreak = "element-type-coachbreak-128x128-new";
    // A separate constant with the same picture, so comments can get an icon of their own without
    // touching coach breaks.
    static constexpr std::string_view MediaIconComment = "element-type-coachbreak-128x128-new";
    static constexpr std::string_view MediaIconDocument = "element-type-document-128x128-new";
    static constexpr std::string_view MediaIconDrill = "element-type-drill-128x128-new";
    static constexpr std::string_view MediaIconImage = "element-type-image-128x128-new";
    static constexpr std::string_view MediaIconLink = "element-type-link-128x128-new";
    // Names the unknown-document picture. MediaIconUnknown below is a different one, and the two
    // texts differ only in the word "document".
    static constexpr std::string_view MediaIconOther = "element-type-unknowndocument-128x128-new";
    static constexpr std::string_view MediaIconTechnique = "element-type-technique-128x128-new";
    static constexpr std::string_view MediaIconUnknown = "element-type-unknown-128x128-new";
    static constexpr std::string_view MediaIconVideo = "element-type-video-128x128-new";
    static constexpr std::string_view MediaIconWaterBreak = "element-type-waterbreak-128x128-new";

    // ========================================================================================
    // [SECTION] Camera and settings ranges
    // ========================================================================================
    static constexpr float TechniqueMouseXRotationalSpeed = 25.0f;
    static constexpr float TechniqueMouseYRotationalSpeed = 25.0f;
    static constexpr float PlaybookMouseXRotationalSpeed = 5.0f;
    static constexpr float PlaybookMouseYRotationalSpeed = 5.0f;
    // Perspective and orthographic zoom are equal here but separate, because the first changes an
    // angle or a distance and the second the size of the visible area.
    static constexpr float TechniqueCameraPerspectiveZoomSpeed = 0.5f;
    static constexpr float TechniqueCameraOrthographicZoomSpeed = 0.5f;
    static constexpr float PlaybookCameraPerspectiveZoomSpeed = 10.0f;
    static constexpr float PlaybookCameraOrthographicZoomSpeed = 10.0f;

    // "Normalized" defaults in this section are positions between 0 and 1 within the range that
    // follows, not values of that range. Read linearly, 0.5 between 0.0 and 0.6 is 0.3.
    static constexpr float TechniqueControlBarNormalizedTransparencyDefault = 0.5f;
    static constexpr float TechniqueControlBarTransparencyMin = 0.0f;
    static constexpr float TechniqueControlBarTransparencyMax = 0.6f;
    // The same position as for the technique bar but another result: halfway between 0.3 and 1.0
    // is 0.65.
    static constexpr float PlaybookControlsNormalizedTransparencyDefault = 0.5f;
    // This range stops short of zero, which the technique bar's range includes.
    static constexpr float PlaybookControlsTransparencyMin = 0.3f;
    static constexpr float PlaybookControlsTransparencyMax = 1.0f;

    // Halfway along 0.1 to 1.0 is 0.55, not 0.5, so the position and the sensitivity must not be
    // mixed up even though both numbers would pass as either.
    static constexpr float TechniqueTranslationalNormalizedSensitivityDefault = 0.5f;
    // Above zero, so the lowest setting slows the camera down without stopping it. The rotation
    // and zoom minimums below do the same.
    static constexpr float TechniqueTranslationalSensitivityMin = 0.1f;
    static constexpr float TechniqueTranslationalSensitivityMax = 1.0f;
    static constexpr float TechniqueRotationalNormalizedSensitivityDefault = 0.5f;
    static constexpr float TechniqueRotationalSensitivityMin = 0.1f;
    static constexpr float TechniqueRotationalSensitivityMax = 1.0f;
    static constexpr float TechniqueZoomNormalizedSensitivityDefault = 0.5f;
    static constexpr float TechniqueZoomSensitivityMin = 0.1f;
    static constexpr float TechniqueZoomSensitivityMax = 1.0f;
    static constexpr bool TechniqueMuteOnDefault = false;
    // Here the range is 0 to 1, so position and volume are the same number. It is not on the scale
    // of VolumeDefaultLevel, which counts from 0 to 10.
    static constexpr float TechniqueVolumeNormalizedLevelDefault = 0.5f;
    static constexpr float TechniqueVolumeLeveLevelMin = 0.0f;
    static constexpr float TechniqueVolumeLeveLevelMax = 1.0f;
    // 0.5 lies outside the range of 15 to 60, so it cannot be used as a field of view directly;
    // halfway along is 37.5.
    static constexpr float TechniqueZoomNormalizedFOVDefault = 0.5f;
    // A smaller field of view magnifies more, so the minimum is the closest zoom and the maximum
    // the widest view.
    static constexpr float TechniqueZoomFOVMin = 15.0f;
    static constexpr float TechniqueZoomFOVMax = 60.0f;

    // The playbook's sensitivities repeat the technique's numbers but are separate, so each scene
    // can be tuned alone.
    static constexpr float PlaybookTranslationalNormalizedSensitivityDefault = 0.5f;
    static constexpr float PlaybookTranslationalSensitivityMin = 0.1f;
    static constexpr float PlaybookTranslationalSensitivityMax = 1.0f;
    static constexpr float PlaybookRotationalNormalizedSensitivityDefault = 0.5f;
    static constexpr float PlaybookRotationalSensitivityMin = 0.1f;
    static constexpr float PlaybookRotationalSensitivityMax = 1.0f;
    static constexpr float PlaybookZoomNormalizedSensitivityDefault = 0.5f;
    static constexpr float PlaybookZoomSensitivityMin = 0.1f;
    static constexpr float PlaybookZoomSensitivityMax = 1.0f;
    static constexpr bool PlaybookMuteOnDefault = false;
    static constexpr float PlaybookVolumeNormalizedLevelDefault = 0.5f;
    static constexpr float PlaybookVolumeLevelLevelMin = 0.0f;
    static constexpr float PlaybookVolumeLevelLevelMax = 1.0f;
    // Halfway between 5 and 70 is 37.5, the same start as in the technique scene although the
    // range is wider. Changing one end of either range moves that scene's start as well.
    static constexpr float PlaybookZoomNormalizedFOVDefault = 0.5f;
    // A third of the technique's minimum, so the playbook can be magnified further.
    static constexpr float PlaybookZoomFOVMin = 5.0f;
    static constexpr float PlaybookZoomFOVMax = 70.0f;

    // The only one of the four remember settings that starts switched off.
    static constexpr bool RememberExternalAuthenticationTokenBetweenSessionsDefault = false;
    static constexpr bool RememberAuthenticationTokenBetweenSessionsDefault = true;
    static constexpr bool RememberPasswordBetweenSessionsDefault = true;
    static constexpr bool RememberUsernameBetweenSessionsDefault = true;
    // A position in the range below and not a size, as 0.1 is less than the smallest size allowed.
    // Read linearly, it gives 5 + 0.1 * 245 = 29.5.
    static constexpr float StorageMemoryNormalizedSizeDefault = 0.1f;
    static constexpr float StorageMemorySizeMin = 5.0f;
    static constexpr float StorageMemorySizeMax = 250.0f;
    // Management and sign-in have separate switches that start out opposite: the web pages are
    // preferred for the first and not for the second.
    static constexpr bool UseWebUIAsManagmentUIWhenOnlineDefault = true;
    static constexpr bool UseWebUIAsLoginUIWhenOnlineDefault = false;

    // ========================================================================================
    // [SECTION] Asset file extensions (without the dot)
    // ========================================================================================
    static constexpr std::string_view AudioAssetTypeExtension = "mp3";
    // One extension stands for each kind, and string_view compares exactly: neither "docx" nor
    // "DOC" equals this. Input has to be brought to lower case and stripped of its dot first.
    static constexpr std::string_view DocumentAssetTypeExtension = "doc";
    static constexpr std::string_view GameAssetTypeExtension = "3pg";
    // The game, game configuration and playbook extensions differ only in their last letter, so
    // the whole extension has to be compared.
    static constexpr std::string_view GameConfigurationAssetTypeExtension = "3pc";
    static constexpr std::string_view ImageAssetTypeExtension = "png";
    static constexpr std::string_view PlaybookModelAssetTypeExtension = "fbx";
    static constexpr std::string_view PlaybookAssetTypeExtension = "3px";
    static constexpr std::string_view TechniqueAssetTypeExtension = "3tx";
    static constexpr std::string_view VideoAssetTypeExtension = "mov";
    // A new extension needs an entry in the array below, placed before this one, and the array's
    // size raised. Raising the size without adding the entry would leave an empty view at the end,
    // which the check in ApplicationConstants.cpp rejects.
    static constexpr std::string_view UnknownAssetTypeExtension = "unk";
    // The ten extensions above in this order, the unknown one last.
    static constexpr std::array<std::string_view, 10> KnownAssetExtensions = {
        AudioAssetTypeExtension,    DocumentAssetTypeExtension,
        GameAssetTypeExtension,     GameConfigurationAssetTypeExtension,
        ImageAssetTypeExtension,    PlaybookModelAssetTypeExtension,
        PlaybookAssetTypeExtension, TechniqueAssetTypeExtension,
        VideoAssetTypeExtension,    UnknownAssetTypeExtension,
    };

    // ========================================================================================
    // [SECTION] Web-page commands
    // ========================================================================================
    static constexpr std::string_view WebMessageDisplayMediaCommandString = "display";
    static constexpr std::string_view WebMessageDisplayScratchpadCommandString = "scratchpad";
    // "logout" and "login" are whole commands and are to be compared as such; both begin with the
    // same three letters.
    static constexpr std::string_view WebMessageLogOutCommandString = "logout";
    static constexpr std::string_view WebMessageLoginCommandString = "login";
    static constexpr std::string_view WebMessageLoginStatusNameString = "status";
    static constexpr std::string_view WebMessageAuthenticationTokenArgumentNameString = "token";
    // Four arguments exist in two spellings: hyphenated in the _NEW constants and in mixed case in
    // the _DEPRECATED ones. "asset-id" and "assetID" differ by the hyphen as well, so ignoring
    // case does not make them equal, and code that accepts both must look for each.
    static constexpr std::string_view WebMessageAssetIDArgumentNameString_NEW = "asset-id";
    static constexpr std::string_view WebMessageSupportingAssetIDArgumentNameString_NEW =
        "supporting-asset-id";
    static constexpr std::string_view WebMessageReturnURLArgumentNameString_NEW = "return-url";
    static constexpr std::string_view WebMessageTeamIDArgumentNameString_NEW = "team-id";
    // The older spelling of the same argument. Removing one of these four stops pages that still
    // send it from being understood.
    static constexpr std::string_view WebMessageAssetIDArgumentNameString_DEPRECATED = "assetID";
    static constexpr std::string_view WebMessageSupportingAssetIDArgumentNameString_DEPRECATED =
        "supportingAssetID";
    static constexpr std::string_view WebMessageReturnURLArgumentNameString_DEPRECATED = "returnURL";
    static constexpr std::string_view WebMessageTeamIDArgumentNameString_DEPRECATED = "teamID";
    // This and the names that follow have one spelling only, with no older form to look for.
    static constexpr std::string_view WebMessageSportAssetIDArgumentNameString = "sport-asset-id";
    // The text has no "asset" in it although the constant's name does, so it cannot be worked out
    // from the pattern of the others.
    static constexpr std::string_view WebMessageSportConfigurationAssetIDArgumentNameString =
        "sport-configuration-id";
    static constexpr std::string_view WebMessageMediaNameArgumentNameString = "name";
    static constexpr std::string_view WebMessageMediaTypeArgumentNameString = "type";
    // A product name and a version joined by a slash, the form that HTTP uses in its User-Agent
    // header. Code that compares the whole text stops matching when the number changes.
    static constexpr std::string_view KELVWebViewUserAgent = "KELVBrowser/1.0";

    // ========================================================================================
    // [SECTION] User-facing texts ("{0}", "{1}" are filled by Format)
    // ========================================================================================
    // Settings screen.
    static constexpr std::string_view AreYouSureClearMemoryMessage =
        "Are you sure you want to clear the memory?  This will require downloading assets again, when "
        "needed.";
    // The three questions name growing effects: clearing the memory costs only downloads,
    // resetting the storage also loses the storage map, and resetting the application loses the
    // preferences as well. A change to what one of these actions clears has to be reflected here.
    static constexpr std::string_view AreYouSureResetApplicationMessage =
        "Are you sure you want to reset the application?  This will reset the local storage map, will reset "
        "your preferences and will require downloading assets again, when needed.";
    // Leaves out the preferences, which is what sets it apart from the question above.
    static constexpr std::string_view AreYouSureResetStorageMessage =
        "Are you sure you want to reset the storage?  This will reset the local storage map and will require "
        "downloading assets again, when needed.";
    static constexpr std::string_view ClearMemoryButtonString = "Clear Memory";
    static constexpr std::string_view ResetApplicationButtonString = "Reset Application";
    static constexpr std::string_view ResetStorageButtonString = "Reset Storage";

    // Session and sign-in.
    static constexpr std::string_view UserNotCurrentlyLoggedInErrorMessage =
        "You are not currently logged in.";
    static constexpr std::string_view UserSessionHasExpiredErrorMessage =
        "Your session has expired.  You must log into the app.";
    // Adds a possible cause to the plain message above. It suits a token that stopped being
    // accepted, not a user who never signed in.
    static constexpr std::string_view UserNotCurrentlyLoggedInPossibleTokenResetErrorMessage =
        "You are not currently logged in.  This can happen when a username and password is being used "
        "simultaneously on multiple devices.";
    static constexpr std::string_view ContactInformationNotAvailableOfflineMessage =
        "Contact information is not available in offline mode.";
    static constexpr std::string_view LoggingInMessage = "Logging in...";
    static constexpr std::string_view RetrievingUserProfileMessage = "Retrieving user profile...";
    static constexpr std::string_view RetrievingTeamsPracticePlansAndAssetsMessage =
        "Retrieving teams, practice plans, drills and techniques...";
    static constexpr std::string_view SwitchToAppViewButtonLabel = "SWITCH TO OFFLINE MODE";
    static constexpr std::string_view SwitchToWebViewButtonLabel = "SWITCH TO WEB MODE";
    // Takes the place of the label above when there is no connection, so one button has two
    // captions.
    static constexpr std::string_view SwitchToWebViewNotAvailableOfflineButtonLabel =
        "WEB VIEW NOT AVAILABLE OFFLINE";
    static constexpr std::string_view SwitchToExternalLoginWebViewNotAvailableButtonLabel =
        "Alternate Sign In Not Available Offline";
    static constexpr std::string_view SwitchToExternalLoginWebViewButtonLabel = "Alternate Sign In";
    static constexpr std::string_view SwitchToAppLoginAppViewButtonLabel = "SWITCH TO APP SIGN IN";

    // Drop-down lists and buttons.
    static constexpr std::string_view EmptyTeamListDropdownText = "<No Teams>";
    static constexpr std::string_view EmptyPracticePlanListDropdownText = "<No Practice Plans>";
    static constexpr std::string_view SelectTeamListDropdownText = "Select Team";
    static constexpr std::string_view SelectPracticePlanListDropdownText = "Select Practice Plan";
    // For a list that has not been filled yet. The next text is for one that was filled and turned
    // out to have no items.
    static constexpr std::string_view GenericUnitializedListDropdownText = "<Not Initialized>";
    static constexpr std::string_view GenericEmptyListDropdownText = "<No Items>";
    static constexpr std::string_view GenericSelectListItemDropdownText = "Select List Item";
    static constexpr std::string_view CancelButtonString = "Cancel";
    static constexpr std::string_view OKButtonString = "OK";
    static constexpr std::string_view ValidatingExistingSessionTokenText = "Validating session...";

    // Image viewer.
    static constexpr std::string_view ImageViewerLoadingImageMessage = "Loading image...";
    static constexpr std::string_view ImageViewerNoImageDefinedMessage = "No image defined.";
    static constexpr std::string_view ImageViewerImageCannotBeDisplayedMessage =
        "The image cannot be displayed.";
    static constexpr std::string_view ImageViewerImageNotAvailablerMessage = "Image is not available.";
    // The offline form of the message above; it tells the user that the connection is the cause.
    static constexpr std::string_view ImageViewerOfflineImageNotAvailablerMessage =
        "Currently working offline.  Image is not available.";
    // Cancelling has its own text, so it is not reported as an error.
    static constexpr std::string_view ImageLoadingCancelledMessage = "Loading image cancelled.";
    static constexpr std::string_view UnableToDisplayImageMessage = "Unable to display image.";
    // For a failed connection, where the next message is for other failures. Both end with the
    // same sentence.
    static constexpr std::string_view ImageViewerCommunicationErrorMessage =
        "A communication error occured.  Unable to display image.";
    static constexpr std::string_view ImageViewerUnknownErrorMessage =
        "A system error occured.  Unable to display image.";

    // Practice plans and media.
    static constexpr std::string_view CannotFindPracticePlan = "No Practice Plan to display.";
    // The number in a constant's name tells how many values the text takes, here one: the plan's
    // ID goes into {0}. Shown without being filled in, the braces would appear on the screen.
    static constexpr std::string_view CannotFindPracticePlan1PararmMessage =
        "Unable to retrieve Practice Plan (ID={0})";
    static constexpr std::string_view NoAssetsInPracticePlan = "There are no items in this Practice Plan.";
    static constexpr std::string_view NoAdditionalInformation =
        "There is no additional information available.";
    static constexpr std::string_view MediaOnlyAvailableInOfWebMode =
        "This media is only availagle in Web View mode.";

    // 3D scenes.
    static constexpr std::string_view LoadingPlaybookDescriptionMessage =
        "Loading playbook description.  Press 'Return to Practice Plan' to leave the playbook.";
    static constexpr std::string_view LoadingTechniqueDescriptionMessage =
        "Loading technique description.  Press 'Return to Practice Plan' to leave the technique.";
    // Quotes two buttons and gives only the number of missing assets. The next variant adds the
    // total.
    static constexpr std::string_view PlaybookSceneAssetReviewWithStandIns1PararmMessage =
        "{0} assets could not be found.  Press 'Use stand-ins' to continue with stand-ins or 'Return to "
        "Practice Plan' to leave the drill.";
    // {0} is the number missing and {1} the total. Both are numbers, so swapping them would go
    // unnoticed until someone reads the message.
    static constexpr std::string_view PlaybookSceneAssetReviewWithStandIns2PararmMessage =
        "{0} of {1} assets could not be found.  Press 'Use stand-ins' to continue with stand-ins or 'Return "
        "to "
        "Practice Plan' to leave the drill.";
    static constexpr std::string_view PlaybookSceneAssetReview1PararmMessage =
        "Reviewing and downloading assets ({0}).  Press 'Return to Practice Plan' to leave the drill.";
    // The form without placeholders, for when there is no progress to show; it can be displayed
    // without being filled in.
    static constexpr std::string_view PlaybookSceneAssetReviewMessage =
        "Reviewing and downloading assets.  Press 'Return to Practice Plan' to leave the drill.";
    static constexpr std::string_view PlaybookSceneAssetReview2PararmMessage =
        "Reviewing and downloading assets ({0} of {1}).  Press 'Return to Practice Plan' to leave the drill.";
    static constexpr std::string_view PlaybookSceneUseStandInsButtonString = "Use stand-ins";
    static constexpr std::string_view PlaybookSceneReturnToPracticePlanButtonString =
        "Return to Practice Plan";
    // The same caption as for the playbook scene, kept apart so that one scene can change its
    // wording.
    static constexpr std::string_view TechniqueSceneReturnToPracticePlanButtonString =
        "Return to Practice Plan";
    static constexpr std::string_view TechniqueSceneAssetReviewMessage =
        "Reviewing and downloading assets.  Press 'Return to Practice Plan' to leave the technique.";
    // The technique's counterpart of the two-value playbook message; its name is spelled "Param"
    // where the playbook's has "Pararm".
    static constexpr std::string_view TechniqueSceneAssetReview2ParamMessage =
        "Reviewing and downloading assets ({0} of {1}).  Press 'Return to Practice Plan' to leave the "
        "technique.";
    static constexpr std::string_view UnableToRetrieveSceneParametersErrorMessage =
        "Unable to retrieve scene parameters.";
    static constexpr std::string_view UnableToLoadGameErrorMessage = "Unable to load game.";
    static constexpr std::string_view UnableToRetrieveTechniqueErrorMessage = "Unable to retrieve technique.";
    static constexpr std::string_view UnableToRetrieveMediaErrorMessage = "Unable to retrieve media.";
    static constexpr std::string_view MediaDetailsNotDefinedMediaErrorMessage = "Media details not defined.";
    static constexpr std::string_view MediaTypeIsNotSupportedForThisScreenErrorMessage =
        "The chosen media format is not supported on this screen.";
    static constexpr std::string_view MissingAssetContinueWithPlaybookQuestion =
        "There are assets that could not be found.  Would you like to continue?";
    // The text speaks of a technique although the constant's name says Playbook, so it is not
    // suited to a drill's missing audio.
    static constexpr std::string_view MissingAudioContinueWithPlaybookQuestion =
        "The audio for this technique could not be found.  Would you like to continue?";
    // Reports a review that failed, where the similar messages above describe one in progress. {0}
    // stands in brackets after a complete statement, so it should be short and have no full stop.
    static constexpr std::string_view PlaybookSceneErrorAssetReview1PararmMessage =
        "The drill's assets could not be reviewed ({0}).  Press 'Return to Practice Plan' to leave the "
        "drill.";
    // Users read "Drill" where the code says Playbook, as in the asset review messages.
    static constexpr std::string_view UnableToLoadPlaybookErrorMessage = "Unable to load Drill.";
    static constexpr std::string_view UnableToLoadTechniqueErrorMessage = "Unable to load Technique.";

    // Sign-in outcomes.
    static constexpr std::string_view InvalidLoginCredentialsErrorMessage = "Invalid login credentials";
    // About a refused token, where the message above is about a name and password; the user has
    // nothing to retype.
    static constexpr std::string_view InvalidAuthenticationTokenErrorMessage = "Authentication not approved";
    // For a token remembered from an earlier session. It asks for a fresh sign-in and does not
    // speak of a refusal.
    static constexpr std::string_view InvalidRememberMeAuthenticationTokenErrorMessage =
        "Session has expired.  Please log in.";
    static constexpr std::string_view ExternalLoginsNotAvailableErrorMessage =
        "Alternate sign in is not available right now.  Please try again later.";
    // The connection failed, so trying again may help. UnknownLoginErrorErrorMessage covers
    // failures that are not put down to the connection.
    static constexpr std::string_view CommunicationLoginErrorErrorMessage =
        "A communication error occured.  Unable to log in.";
    // A warning more than a failure: the text says that some features may be missing, not that
    // sign-in is impossible.
    static constexpr std::string_view UnableToRetrieveSystemConfigurationErrorMessage =
        "Unable to retrieve system configuration.  Some features may not be available.";
    static constexpr std::string_view UnknownLoginErrorErrorMessage =
        "A system error occured.  Unable to log in.";
    // The app's sign-in, the check of a saved session and the remote sign-in each have their own
    // text for being cancelled, so the user can tell which one stopped.
    static constexpr std::string_view LoginWorkflowCancelledErrorMessage = "Login cancelled.";
    static constexpr std::string_view SessionValidationCancelledErrorMessage =
        "Saved session login cancelled.";
    static constexpr std::string_view ExternalLoginWorkflowCancelledErrorMessage = "Remote login cancelled.";
    // For a sign-in that ended without success and without being cancelled.
    static constexpr std::string_view LoginWorkflowNotLoggedInErrorMessage =
        "The login did not complete.  Please try again.";
    static constexpr std::string_view WouldYouLikeToSwitchToWebViewMessage =
        "The settings have changed for the Web UI.  Would you like to view the Web UI now?";
    static constexpr std::string_view MinimumVersionNotMetUpateApplication =
        "You must upgrade to the latest version of the application in order to log in.";

    // Web view and about screens.
    static constexpr std::string_view RetrievingAssetInfoMessage = "Retreiving information...";
    // This concerns the kind of media, so going online does not help. The next message is for
    // media that only lacks a connection.
    static constexpr std::string_view WebViewUnsupportedAssetErrorMessage =
        "Displaying this media through the Web view is not supported.";
    static constexpr std::string_view SystemHasGoneOfflineDisplayNotAvailableMessage =
        "System is not online.  Unable to display asset.";
    static constexpr std::string_view WebDisplayUnknownErrorMessage =
        "A system error occured.  Unable to display asset.";
    // The quotation marks are already in the text, so {0} takes the bare user name. The caption
    // 'Sign Out' has no constant in this header and has to be kept the same as the button by hand.
    static constexpr std::string_view AboutMeLoggedIn1PararmMessage =
        "You are logged in as '{0}'.  If this is not you, press the 'Sign Out' button and then sign-in as "
        "yourself.";
};

}  // namespace kelv
