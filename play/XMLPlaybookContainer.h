/*
 * Holds a playbook in memory as a tree of plain value records, from XMLPlaybookContainer through
 * pages and plays down to players, routes and waypoints. A loader builds the tree behind a
 * unique_ptr, using the tables of XMLRecordBindings.h to match element and attribute names to
 * members. Ownership follows the nesting, so freeing the container frees the whole tree and any
 * pointer into it goes stale. Optionals tell an absent value from a given one, while plain numbers
 * and flags start at 0 or false and cannot. A record must be declared before another can hold it
 * in an optional.
 */
#pragma once
// The playbook document (root "Playbook", stored as "3px"): pages of field boxes and plays, each
// play with its balls, camera shots, teams of players, field box, props, routes of waypoints and
// targets. Read only. Positions are in the 2D editor's units.

#include "play/XMLDataDefinitions.h"
#include "play/XMLProcessingErrors.h"
#include "play/XMLValueRecords.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelv {

// <Box>
struct XMLEntityBox {
    std::optional<std::string> mName;
    std::optional<XMLVector2i> m2DCellGrid;
    // A rectangle given by its limits on both axes, where balls, players and props are placed by a
    // point such as m2DTruePosition.
    std::optional<XMLBox2f> m2DCoords;
    std::optional<XMLVector3f> mColor;
    std::optional<std::string> mFieldMarkingsName;
    int32_t mFieldStartingYardline = 0;
    std::optional<XMLVector3f> mFillColor;
    // A raw number from the document. The record sets no range, so check it before using it as an
    // index.
    int32_t mFillType = 0;
    bool mIsLineDashed = false;
    int32_t mLineWidthIndex = 0;
    int32_t mNumFieldYardsVisible = 0;
    bool mShowFieldMarkings = false;
    bool mShowFieldNumbers = false;
    bool mVisible = false;
};

// <Boxes>
struct XMLEntityBoxes {
    std::optional<std::string> mName;
    std::vector<XMLEntityBox> mBoxes;
};

// <Ball>
struct XMLEntityBall {
    std::optional<std::string> mName;
    std::optional<XMLVector2f> m2DOffsetScale;
    std::optional<XMLVector2f> m2DScale;
    std::optional<XMLVector2f> m2DScaleCenter;
    // The true and visual positions are stored side by side and neither is computed from the other
    // here, so a change to one leaves the other as it was.
    std::optional<XMLVector2f> m2DTruePosition;
    std::optional<XMLVector2f> m2DVisualPosition;
    float m3DElevation = 0.f;
    // Refers to a model by name, where XMLGameBall embeds an XMLThreeDModel. The record does not
    // check that a model of that name exists.
    std::optional<std::string> m3DModelName;
    std::optional<XMLVector3f> m3DScale;
    int32_t mAnimationTypeIndex = 0;
    std::optional<XMLVector3f> mColor;
    bool mFeatured = false;
    std::optional<XMLVector3f> mFillColor;
    int32_t mFontSize = 0;
    std::optional<std::string> mInitials;
    int32_t mSymbolIndex = 0;
    int32_t mSymbolSize = 0;
    bool mVisible = false;
};

// <Balls>
struct XMLEntityBalls {
    std::optional<std::string> mName;
    std::vector<XMLEntityBall> mBalls;
};

// <CameraShot>
struct XMLEntityCameraShot {
    std::optional<std::string> mName;
    std::optional<XMLVector2f> m2DOffsetScale;
    std::optional<XMLVector2f> m2DScale;
    std::optional<XMLVector2f> m2DScaleCenter;
    std::optional<XMLVector2f> m2DTrueCameraPosition;
    std::optional<XMLVector2f> m2DTrueLookAtVector;
    std::optional<XMLVector2f> m2DVisualCameraPosition;
    std::optional<XMLVector2f> m2DVisualLookAtVector;
    float m3DAspectRatio = 0.f;
    float m3DCameraElevation = 0.f;
    // In radians: a view of 60 degrees is stored as about 1.047.
    float m3DFieldOfViewInRadians = 0.f;
    float m3DLookAtElevation = 0.f;
    std::optional<XMLVector3f> mColor;
    std::optional<std::string> mDescription;
    // A flag on each shot. The list has no rule that exactly one shot sets it, so a reader has to
    // cope with none or several.
    bool mIsDefault = false;
    bool mVisible = false;
};

// <CameraShots>
struct XMLEntityCameraShots {
    std::optional<std::string> mName;
    std::vector<XMLEntityCameraShot> mCameraShots;
};

// <Player>
struct XMLEntityPlayer {
    std::optional<std::string> mName;
    std::optional<XMLVector2f> m2DOffsetScale;
    // The player's own scale. Balls and props call the matching member m2DScale, so generic code
    // cannot use one member name for all three.
    std::optional<XMLVector2f> m2DPlayerScale;
    std::optional<XMLVector2f> m2DScaleCenter;
    std::optional<XMLVector2f> m2DTruePosition;
    std::optional<XMLVector2f> m2DVisualPosition;
    std::optional<std::string> m3DModelName;
    std::optional<XMLVector3f> mColor;
    bool mFeatured = false;
    std::optional<XMLVector3f> mFillColor;
    int32_t mFontSize = 0;
    std::optional<std::string> mInitials;
    bool mIsCenterOfPlay = false;
    bool mRunBackwards = false;
    int32_t mSymbolIndex = 0;
    int32_t mSymbolSize = 0;
    bool mVisible = false;
};

// <Players>
struct XMLEntityPlayers {
    std::optional<std::string> mName;
    // The players of one team. A play keeps one XMLEntityPlayers per team, so an index here
    // identifies a player only together with the team's index.
    std::vector<XMLEntityPlayer> mPlayers;
};

// <Prop>
struct XMLEntityProp {
    std::optional<std::string> mName;
    std::optional<XMLVector2f> m2DOffsetScale;
    std::optional<XMLVector2f> m2DScale;
    std::optional<XMLVector2f> m2DScaleCenter;
    std::optional<XMLVector2f> m2DTruePosition;
    std::optional<XMLVector2f> m2DVisualPosition;
    std::optional<XMLVector3f> m3DColor;
    float m3DElevation = 0.f;
    std::optional<std::string> m3DModelName;
    // Radians, unlike mRotationInDegrees of a waypoint: a quarter turn is about 1.571 here and 90
    // there.
    float m3DRotationInRadians = 0.f;
    std::optional<XMLVector3f> m3DScale;
    std::optional<XMLVector3f> mColor;
    std::optional<XMLVector3f> mFillColor;
    int32_t mFontSize = 0;
    std::optional<std::string> mInitials;
    int32_t mSymbolIndex = 0;
    int32_t mSymbolSize = 0;
    bool mVisible = false;
};

// <Props>
struct XMLEntityProps {
    std::optional<std::string> mName;
    std::vector<XMLEntityProp> mProps;
};

// <Waypoint>
struct XMLEntityWaypoint {
    std::optional<std::string> mName;
    std::optional<XMLVector2f> m2DOffsetScale;
    std::optional<XMLVector2f> m2DScaleCenter;
    std::optional<XMLVector2f> m2DTruePosition;
    std::optional<XMLVector2f> m2DVisualPosition;
    // This name and m3DModelSequenceName can both be present at once; the record itself does not
    // say which one wins.
    std::optional<std::string> m3DModelName;
    std::optional<std::string> m3DModelSequenceName;
    int32_t m3DModelTypeIndex = 0;
    int32_t mBallActionIndex = 0;
    float mBallAttachHeight = 0.f;
    int32_t mBallAttachTypeIndex = 0;
    float mBallFlightTimeInSeconds = 0.f;
    std::optional<std::string> mBallName;
    int32_t mBallTrajectoryTypeIndex = 0;
    float mDelayInSeconds = 0.f;
    float mDeltaTimeInSeconds = 0.f;
    bool mReverseDirection = false;
    float mRotationInDegrees = 0.f;
    int32_t mRotationTypeIndex = 0;
    // Taken from the document, as is mSegmentLength, and not measured from the positions. Moving a
    // waypoint in memory leaves both lengths unchanged.
    float mRouteLength = 0.f;
    int32_t mSegmentStyleIndex = 0;
    float mSegmentLength = 0.f;
    bool mVisible = false;
};

// <Waypoints>
struct XMLEntityWaypoints {
    std::optional<std::string> mName;
    std::vector<XMLEntityWaypoint> mWaypoints;
};

// <Route>
struct XMLEntityRoute {
    std::optional<std::string> mName;
    std::optional<XMLVector2f> m2DOffsetScale;
    int32_t mAnimationTypeIndex = 0;
    std::optional<XMLVector3f> mColor;
    // Belongs to the route as a whole; each waypoint has an mDelayInSeconds of its own besides.
    float mDelayInSeconds = 0.f;
    int32_t mEndcapStyleIndex = 0;
    bool mIsLineDashed = false;
    int32_t mLineWidthIndex = 0;
    float mRateFactor = 0.f;
    int32_t mSegmentStyleIndex = 0;
    bool mUseFirstModelCameraAttachOffset = false;
    // A route can lack waypoints in two ways: this is none, or it is present with an empty vector.
    // Test both before taking the first waypoint.
    std::optional<XMLEntityWaypoints> mWaypoints;
    bool mVisible = false;
};

// <Routes>
struct XMLEntityRoutes {
    std::optional<std::string> mName;
    std::vector<XMLEntityRoute> mRoutes;
};

// <Target>
struct XMLEntityTarget {
    std::optional<std::string> mName;
    std::optional<XMLVector2f> m2DOffsetScale;
    std::optional<XMLVector2f> m2DScale;
    std::optional<XMLVector2f> m2DScaleCenter;
    std::optional<XMLVector2f> m2DTruePosition;
    std::optional<XMLVector2f> m2DVisualPosition;
    int32_t mBallActionIndex = 0;
    float mBallAttachHeight = 0.f;
    float mBallFlightTimeInSeconds = 0.f;
    std::optional<std::string> mBallName;
    int32_t mBallTrajectoryTypeIndex = 0;
    std::optional<XMLVector3f> mColor;
    float mTimeInSeconds = 0.f;
    bool mVisible = false;
};

// <Targets>
struct XMLEntityTargets {
    std::optional<std::string> mName;
    std::vector<XMLEntityTarget> mTargets;
};

// <Play>
struct XMLEntityPlay {
    std::optional<std::string> mName;
    // This and the four scales after it apply to the play by kind of entity. They are stored apart
    // from each entity's own scale, and nothing here multiplies the two.
    std::optional<XMLVector2f> m2DBallScale;
    std::optional<XMLVector2f> m2DPlayScale;
    std::optional<XMLVector2f> m2DPlayerScale;
    std::optional<XMLVector2f> m2DPropScale;
    std::optional<XMLVector2f> m2DTargetScale;
    std::optional<XMLEntityBalls> mBalls;
    std::optional<XMLEntityCameraShots> mCameraShots;
    // Held directly as a vector with no wrapper record, so a play without teams has an empty
    // vector, not a missing optional.
    std::vector<XMLEntityPlayers> mTeams;
    // The same record type as the boxes of a page, so the play's field carries its own
    // coordinates, colours and line style.
    std::optional<XMLEntityBox> mField;
    std::optional<XMLEntityProps> mProps;
    std::optional<XMLEntityRoutes> mRoutes;
    std::optional<XMLEntityTargets> mTargets;
    bool mVisible = false;
};

// <Plays>
struct XMLEntityPlays {
    std::optional<std::string> mName;
    std::vector<XMLEntityPlay> mPlays;
};

// <Page>
struct XMLEntityPage {
    std::optional<std::string> mName;
    // Kept as text, so it needs converting before arithmetic or sorting: as strings, "10" comes
    // before "9".
    std::optional<std::string> mPageNumber;
    std::optional<XMLEntityBoxes> mBoxes;
    std::optional<XMLEntityPlays> mPlays;
    bool mVisible = false;
};

// <Pages>
struct XMLEntityPages {
    std::optional<std::string> mName;
    std::vector<XMLEntityPage> mPages;
};

// <Playbook>
struct XMLPlaybookContainer {
    std::optional<std::string> mFileVersion;
    // May be none even when loading gave a container. Check the container, then this, then whether
    // mPages inside it is empty.
    std::optional<XMLEntityPages> mPages;

    static constexpr const char* kRootElementName = XMLDataDefinitions::XMLPlaybookRootElementName;
    static constexpr const char* kClassName = "XMLPlaybookContainer";

    // The four loaders. Each sets `out` to none first, returns a result code and never throws; a
    // parsing failure is logged with DumpException. LoadFromFile and LoadFromText may give Success
    // with no record (a nil root); callers treat a missing record as a failure whatever the code.
    static XMLProcessingErrors::ErrorCodeEnum LoadFromFile(const std::string& fileWithPath,
                                                           std::unique_ptr<XMLPlaybookContainer>& out);
    // Decrypts with the local-storage key of XMLContainerSources (AES-128-CBC, the key also the IV).
    static XMLProcessingErrors::ErrorCodeEnum LoadFromEncryptedFile(
        const std::string& fileWithPath, std::unique_ptr<XMLPlaybookContainer>& out);
    // The same with the 16 key bytes given by the caller.
    static XMLProcessingErrors::ErrorCodeEnum LoadFromEncryptedFile(
        const std::string& fileWithPath, std::span<const uint8_t> key,
        std::unique_ptr<XMLPlaybookContainer>& out);
    // The view need not end in a null character, but its buffer must stay alive until the call
    // returns.
    static XMLProcessingErrors::ErrorCodeEnum LoadFromText(std::string_view text,
                                                           std::unique_ptr<XMLPlaybookContainer>& out);
    // Loads the built-in text resource of that path through XMLContainerSources.
    static XMLProcessingErrors::ErrorCodeEnum LoadFromAssetBundle(const std::string& assetBundleName,
                                                                  std::unique_ptr<XMLPlaybookContainer>& out);

    static void DumpException(const std::exception& ex);
    static void WriteExceptionInfo(const std::exception& ex);
};

// <Text>
struct XMLEntityText {
    std::optional<std::string> mName;
    std::optional<XMLBox2f> m2DCoords;
    std::optional<std::string> mContent;
    bool mDrawBoundingBox = false;
    // None means that no font was given, which differs from a font record whose members hold their
    // starting values.
    std::optional<XMLFont> mFont;
    std::optional<XMLVector3f> mTextColor;
    bool mVisible = false;
};

// <Texts>
struct XMLEntityTexts {
    std::optional<std::string> mName;
    std::vector<XMLEntityText> mTexts;
};

}  // namespace kelv
