/*
 * Checks how parsed playbook and sport records turn into play entities: index decoding, defaults,
 * refusals, copying and derived values such as duration. The usual path loads a fixture into an
 * XML container, hands one record to a CreateFromXML function, and reads the entity that comes
 * back, where null plus an error text means refusal. Building a play leaves its routes unassigned.
 * That step runs later, when the duration is first asked for, so tests that look at links or
 * assignment depend on which calls came before.
 */
#include "play/EntityPlay.h"
#include "play/ModelSequenceManager.h"
#include "play/VisualizationConversion.h"
#include "play/XMLGameContainer.h"
#include "tests/play/PlayTestSupport.h"

#include <cstring>
#include <gtest/gtest.h>

namespace kelv {
namespace {

using namespace playtest;

// Document indices come from files, so the decoders must give a result for numbers outside their
// range too. The fallback differs by decoder: mostly None, but Static for a model type of 3,
// LengthBased for a timing of 0 and Thin for a line width of 7.
TEST(EntityModelTest, DocumentIndicesDecodeIntoTheirEnumerations) {
    using W = EntityWaypoint;
    using R = EntityRoute;
    using Ball = EntityBall::AnimationTypeEnum;
    EXPECT_EQ(EntityBall::GetAnimationTypeFromIndex(1), Ball::Automatic);
    EXPECT_EQ(EntityBall::GetAnimationTypeFromIndex(2), Ball::Waypoint);
    EXPECT_EQ(EntityBall::GetAnimationTypeFromIndex(0), Ball::None);
    EXPECT_EQ(EntityBall::GetAnimationTypeFromIndex(5), Ball::None);

    // Index 6 decodes to None just as the out-of-range values 7 and -1 do, so a result of None
    // does not tell whether the index was in range.
    const std::pair<int, W::PathStyleEnum> paths[] = {
        {0, W::PathStyleEnum::Linear},   {1, W::PathStyleEnum::LowerArc}, {2, W::PathStyleEnum::UpperArc},
        {3, W::PathStyleEnum::Sawtooth}, {4, W::PathStyleEnum::Bumpy},    {5, W::PathStyleEnum::Step},
        {6, W::PathStyleEnum::None},     {7, W::PathStyleEnum::None},     {-1, W::PathStyleEnum::None}};
    for (auto [index, style] : paths) EXPECT_EQ(W::GetPathStyleFromIndex(index), style) << index;

    // Index 3 shares Static with index 1, so the original index cannot be recovered from the
    // decoded type.
    const std::pair<int, W::ModelTypeEnum> models[] = {{0, W::ModelTypeEnum::None},
                                                       {1, W::ModelTypeEnum::Static},
                                                       {2, W::ModelTypeEnum::Sequence},
                                                       {3, W::ModelTypeEnum::Static}};
    for (auto [index, type] : models) EXPECT_EQ(W::GetModelTypeFromIndex(index), type) << index;

    const std::pair<int, W::BallAttachTypeEnum> attach[] = {{0, W::BallAttachTypeEnum::None},
                                                            {1, W::BallAttachTypeEnum::AtCustomOffset},
                                                            {2, W::BallAttachTypeEnum::AtAttachPoint},
                                                            {3, W::BallAttachTypeEnum::AtLocation},
                                                            {4, W::BallAttachTypeEnum::None}};
    for (auto [index, type] : attach) EXPECT_EQ(W::GetBallAttachTypeFromIndex(index), type) << index;

    const std::pair<int, W::BallTrajectoryTypeEnum> trajectories[] = {{1, W::BallTrajectoryTypeEnum::Arc},
                                                                      {2, W::BallTrajectoryTypeEnum::Direct},
                                                                      {3, W::BallTrajectoryTypeEnum::Ground},
                                                                      {4, W::BallTrajectoryTypeEnum::None}};
    for (auto [index, type] : trajectories)
        EXPECT_EQ(W::GetBallTrajectoryTypeFromIndex(index), type) << index;

    EXPECT_EQ(W::GetBallActionTypeFromIndex(2), W::BallActionTypeEnum::Catch);
    EXPECT_EQ(W::GetBallActionTypeFromIndex(1), W::BallActionTypeEnum::None);
    EXPECT_EQ(W::GetRotationStyleFromIndex(1), W::RotationStyleEnum::Immediate);
    EXPECT_EQ(W::GetRotationStyleFromIndex(2), W::RotationStyleEnum::Interpolate);
    EXPECT_EQ(W::GetRotationStyleFromIndex(3), W::RotationStyleEnum::None);

    EXPECT_EQ(R::GetAnimationTimingTypeFromIndex(2), R::AnimationTimingTypeEnum::TimeBased);
    EXPECT_EQ(R::GetAnimationTimingTypeFromIndex(1), R::AnimationTimingTypeEnum::LengthBased);
    EXPECT_EQ(R::GetAnimationTimingTypeFromIndex(0), R::AnimationTimingTypeEnum::LengthBased);
    // Zero is a real style here, CrossHair, while None sits at index 1. A caller that wants no
    // endcap must therefore not pass 0.
    const std::pair<int, R::EndcapStyleEnum> endcaps[] = {{0, R::EndcapStyleEnum::CrossHair},
                                                          {1, R::EndcapStyleEnum::None},
                                                          {2, R::EndcapStyleEnum::Arrowhead},
                                                          {3, R::EndcapStyleEnum::Blocker},
                                                          {4, R::EndcapStyleEnum::None}};
    for (auto [index, style] : endcaps) EXPECT_EQ(R::GetEndcapStyleFromIndex(index), style) << index;
    EXPECT_EQ(R::GetLineWidthFromIndex(3), R::LineWidthEnum::Thick);
    EXPECT_EQ(R::GetLineWidthFromIndex(2), R::LineWidthEnum::Medium);
    EXPECT_EQ(R::GetLineWidthFromIndex(7), R::LineWidthEnum::Thin);
}

// Players and props start hidden while the other kinds checked here for visibility start visible.
// Code that creates a player or prop without a document has to switch visibility on itself.
TEST(EntityModelTest, NewEntitiesHaveTheirDefaults) {
    EntityPlayer player;
    EXPECT_FALSE(player.mVisible);  // hidden until the document says otherwise
    EntityBall ball;
    EXPECT_TRUE(ball.mVisible);
    EXPECT_EQ(ball.mFontSize, 1);
    EXPECT_EQ(ball.mSymbolIndex, 1);
    EXPECT_EQ(ball.mSymbolSize, 1);
    EXPECT_EQ(ball.mAnimationType, EntityBall::AnimationTypeEnum::None);
    EntityBox box;
    EXPECT_TRUE(box.mVisible);
    // The default colour is fully transparent, alpha 0. Colours read from a document get alpha 1
    // instead, so the two can be told apart even when both are black.
    EXPECT_EQ(box.mColor, Color(0.f, 0.f, 0.f, 0.f));
    auto prop = EntityProp::CreateEmptyProp();
    EXPECT_FALSE(prop->mVisible);
    EXPECT_EQ(prop->GetPlacement(), EntityProp::PlacementEnum::Field);
    EntityRoute route;
    EXPECT_FLOAT_EQ(route.mRateFactor, 1.f);
    EXPECT_TRUE(route.mUseFirstModelCameraAttachOffset);
    EXPECT_EQ(route.mLineWidthIndex, 1);
    // None of the indices 0, 1 and 2 decodes to Unknown, so this value marks a route whose timing
    // has not been decoded yet.
    EXPECT_EQ(route.mAnimationTimingType, EntityRoute::AnimationTimingTypeEnum::Unknown);
    EntityWaypoint waypoint;
    EXPECT_EQ(waypoint.mSegmentStyle, EntityWaypoint::PathStyleEnum::Linear);
    EXPECT_TRUE(EntityTarget().mVisible);
    EXPECT_TRUE(EntityCameraShot().mVisible);
    EntityPlay play;
    EXPECT_TRUE(play.mVisible);
    EXPECT_FLOAT_EQ(play.GetDurationInSeconds(), 0.f);
}

TEST(EntityModelTest, TheBasicPlaybookBecomesEntities) {
    auto play = LoadFirstPlay("playbook-basic.3px");
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->mName, "Give and go");
    // Sizes are checked with ASSERT before an element is indexed, because an EXPECT would let the
    // test go on and read past the end of a short vector.
    ASSERT_EQ(play->mTeams.size(), 2u);
    EXPECT_EQ(play->mTeams[0]->mName, "Offense");
    ASSERT_EQ(play->mTeams[1]->mPlayers.size(), 1u);
    EXPECT_EQ(play->mTeams[1]->mPlayers[0]->mTeamName, "Defense");
    EntityPlayer* p1 = FindPlayer(*play, "P1");
    ASSERT_NE(p1, nullptr);
    EXPECT_TRUE(p1->mIsCenterOfPlay);
    EXPECT_TRUE(p1->mVisible);
    EXPECT_EQ(p1->mTeamName, "Offense");
    EXPECT_EQ(p1->m2DVisualPosition, Vector2(0.3f, 0.4f));
    EXPECT_EQ(p1->mColor, Color(0.f, 0.f, 0.f, 1.f));  // read colours get alpha 1
    ASSERT_EQ(play->mBalls.size(), 2u);
    EXPECT_EQ(play->mBalls[0]->mAnimationType, EntityBall::AnimationTypeEnum::Automatic);
    EXPECT_EQ(play->mBalls[1]->mAnimationType, EntityBall::AnimationTypeEnum::Waypoint);
    ASSERT_NE(play->mField, nullptr);
    EXPECT_EQ(play->mField->m2DCoordsMin, Vector2(0.1f, 0.1f));
    EXPECT_EQ(play->mField->m2DCoordsMax, Vector2(0.9f, 0.9f));
    EXPECT_EQ(play->mField->m2DCellGridX, 10);
    EXPECT_EQ(play->mField->m2DCellGridY, 20);
    EXPECT_EQ(play->mField->mFieldMarkingsName, "SoccerField");
    ASSERT_EQ(play->mProps.size(), 1u);
    EXPECT_EQ(play->mProps[0]->mColor, Color(1.f, 0.5f, 0.f, 1.f));  // from Color, not ThreeDColor
    ASSERT_EQ(play->mCameraShots.size(), 1u);
    EXPECT_TRUE(play->mCameraShots[0]->mIsDefault);
    ASSERT_EQ(play->mTargets.size(), 1u);
    EXPECT_EQ(play->mTargets[0]->mBallActionType, EntityWaypoint::BallActionTypeEnum::Catch);
    EXPECT_EQ(play->mTargets[0]->mBallTrajectoryType, EntityWaypoint::BallTrajectoryTypeEnum::Direct);
    ASSERT_EQ(play->mRoutes.size(), 3u);
    const EntityRoute& r2 = *play->mRoutes[1];
    // The route keeps decoded enumerations rather than leaving callers to interpret raw indices.
    // Arrowhead here corresponds to endcap index 2, and Medium to line width index 2.
    EXPECT_EQ(r2.mAnimationTimingType, EntityRoute::AnimationTimingTypeEnum::LengthBased);
    EXPECT_EQ(r2.mEndcapStyle, EntityRoute::EndcapStyleEnum::Arrowhead);
    EXPECT_EQ(r2.mLineWidth, EntityRoute::LineWidthEnum::Medium);
    EXPECT_EQ(r2.xDEPRECATEDSegmentStyleIndex, 0);
    EXPECT_FALSE(r2.mUseFirstModelCameraAttachOffset);
    EXPECT_EQ(r2.mWaypoints[0]->mModelType, EntityWaypoint::ModelTypeEnum::Sequence);
    EXPECT_EQ(r2.mWaypoints[2]->mBallAttachType, EntityWaypoint::BallAttachTypeEnum::AtAttachPoint);
    // Route assignment has not run yet.
    EXPECT_EQ(p1->GetRoute(), nullptr);
    // GetDurationInSeconds is one call that triggers the assignment. Until then a player's
    // GetRoute gives null even though the play already holds its three routes.
    EXPECT_FALSE(play->mRoutesAreAssigned);
}

TEST(EntityModelTest, APlayThatLacksAVectorItNeedsIsRefusedWithItsReason) {
    std::unique_ptr<XMLPlaybookContainer> document;
    // The container accepts the document although the vector is absent. Required children are
    // enforced one stage later, when the entity is built, which is why loading must succeed here.
    ASSERT_EQ(
        XMLPlaybookContainer::LoadFromFile(FixturePath("negative/missing-visual-position.3px"), document),
        XMLProcessingErrors::ErrorCodeEnum::Success);
    std::string error;
    // The record passed in belongs to the document, so the document has to stay alive for the
    // duration of the call.
    auto play = EntityPlay::CreateFromXML(&document->mPages->mPages[0].mPlays->mPlays[0], &error);
    EXPECT_EQ(play, nullptr);
    EXPECT_EQ(error, "Player [P2] has no TwoDVisualPosition element");

    // Each required child of each reader, taken away one at a time from an otherwise whole play.
    const std::string whole = ReadFixture("playbook-basic.3px");
    // These strings are searched for literally, so spacing and attribute order must match the
    // fixture byte for byte. Reformatting the fixture makes the search fail at the npos assertion
    // below.
    const char* removals[] = {
        "<TwoDTargetScale x=\"1\" y=\"1\" />",                                 // the play's scales
        "<ThreeDScale x=\"1\" y=\"1\" z=\"1\" />",                             // the first ball
        "<TwoDTrueLookAtVector x=\"0\" y=\"1\" />",                            // the camera shot
        "<TwoDCoords xMin=\"0.1\" yMin=\"0.1\" xMax=\"0.9\" yMax=\"0.9\" />",  // the first box with these
                                                                               // coordinates
        "<TwoDOffsetScale x=\"1\" y=\"1\" />",                                 // the first ball's
        "<Color x=\"1\" y=\"0.8\" z=\"0\" />",                                 // the first route's colour
        "<TwoDScaleCenter x=\"0.3\" y=\"0.5\" />",                             // a waypoint's
        "<Color x=\"0\" y=\"1\" z=\"0\" />",                                   // the target's colour
    };
    for (const char* removal : removals) {
        std::string text = whole;
        // Remove the occurrence inside the play (the page's boxes come first in the document).
        size_t from = text.find("<Play ");
        // The space in "<Play " keeps the search from stopping at longer tags that begin the same
        // way, such as one for players. Only the first match after that point is erased, so later
        // elements with identical text stay in place.
        size_t at = text.find(removal, from);
        ASSERT_NE(at, std::string::npos) << removal;
        text.erase(at, std::strlen(removal));
        ASSERT_EQ(XMLPlaybookContainer::LoadFromText(text, document),
                  XMLProcessingErrors::ErrorCodeEnum::Success);
        // A fresh string for each removal means a non-empty reason must come from this very call
        // and not from the previous round.
        std::string reason;
        EXPECT_EQ(EntityPlay::CreateFromXML(&document->mPages->mPages[0].mPlays->mPlays[0], &reason), nullptr)
            << removal;
        EXPECT_FALSE(reason.empty());
    }
}

TEST(EntityModelTest, APlayWithTooManyEntitiesIsRefused) {
    XMLEntityPlay record;
    // The play's five scales are filled in first. Without them the record could be refused for a
    // missing vector, and the limit on entities would not be what is tested.
    record.m2DBallScale = record.m2DPlayScale = record.m2DPlayerScale = record.m2DPropScale =
        record.m2DTargetScale = XMLVector2f{};
    record.mRoutes.emplace();
    // One more than the limit is the smallest count that must be refused. The routes are otherwise
    // default records, and the error has to name the kind that overflowed.
    record.mRoutes->mRoutes.resize(EntityPlay::kMaxEntitiesPerKind + 1);
    std::string error;
    EXPECT_EQ(EntityPlay::CreateFromXML(&record, &error), nullptr);
    EXPECT_NE(error.find("routes"), std::string::npos);
}

TEST(EntityModelTest, CopiesKeepValuesButNotTheirLinks) {
    auto play = LoadFirstPlay("playbook-basic.3px");
    ASSERT_NE(play, nullptr);
    EntityTarget& target = *play->mTargets[0];
    // The source is linked to its play first. Otherwise the null in the copy would prove nothing,
    // since it could simply have been carried over.
    target.SetPlay(play.get());
    EntityTarget copy(target);
    EXPECT_EQ(copy.mPlay, nullptr);
    EXPECT_EQ(copy.mBallName, "B1");
    EXPECT_EQ(copy.mBallActionType, EntityWaypoint::BallActionTypeEnum::Catch);
    EXPECT_FLOAT_EQ(copy.mTimeInSeconds, 7.5f);

    EntityCameraShot shot(*play->mCameraShots[0]);
    EXPECT_EQ(shot.mDescription, "Behind the attack");
    EXPECT_EQ(shot.mPlay, nullptr);

    EntityBox box(*play->mField);
    EXPECT_EQ(box.m2DCoordsMax, play->mField->m2DCoordsMax);
    EXPECT_EQ(box.mFieldMarkingsName, "SoccerField");

    ModelSequence sequence;
    EntityWaypoint& linked = *play->mRoutes[1]->mWaypoints[0];
    // The waypoint only points at the sequence, which lives on this test's stack. A copy drops
    // that pointer but keeps the type and the name "Run", so the link can be looked up again by
    // name.
    linked.mModelSequence = &sequence;
    EntityWaypoint waypointCopy(linked);
    EXPECT_EQ(waypointCopy.mModelSequence, nullptr);
    EXPECT_EQ(waypointCopy.mModelType, EntityWaypoint::ModelTypeEnum::Sequence);
    EXPECT_EQ(waypointCopy.m3DModelSequenceName, "Run");
}

TEST(EntityModelTest, CatchQueriesMatchTheBallNameExactly) {
    EntityTarget target;
    target.mBallName = "B1";
    // Setting the index alone does not change the decoded action that the query relies on. Copying
    // decodes it anew, so index 2 becomes Catch after the next line.
    target.mBallActionIndex = 2;
    target = EntityTarget(target);  // decodes the action again
    EXPECT_TRUE(target.HasAutomaticBallAction("B1"));
    EXPECT_FALSE(target.HasAutomaticBallAction("b1"));
    EXPECT_FALSE(target.HasAutomaticBallAction(" "));
    // Index 1 decodes to None, so the query now fails although the ball name still matches: both
    // the name and the Catch action are needed.
    target.mBallActionIndex = 1;
    target = EntityTarget(target);
    EXPECT_FALSE(target.HasAutomaticBallAction("B1"));
}

TEST(EntityModelTest, APropTakesOnlyTheThreePlacements) {
    auto prop = EntityProp::CreateEmptyProp();
    prop->SetPlacement(7);
    EXPECT_EQ(prop->GetPlacement(), EntityProp::PlacementEnum::Field);
    prop->SetPlacement(1);
    EXPECT_EQ(prop->GetPlacement(), EntityProp::PlacementEnum::World);
    // The prop is at World by now, so this shows that a number outside the range leaves the
    // current placement alone. Had it reset to the default, the result would be Field.
    prop->SetPlacement(-1);
    EXPECT_EQ(prop->GetPlacement(), EntityProp::PlacementEnum::World);
}

TEST(EntityModelTest, APlayLastsAsLongAsItsLongestRouteOrTarget) {
    auto play = LoadFirstPlay("playbook-basic.3px");
    ASSERT_NE(play, nullptr);
    // R1 lasts 6 s, R2 5 s, B2's route 2.5 s; the target is reached at 7.5 s.
    EXPECT_FLOAT_EQ(play->GetDurationInSeconds(), 7.5f);
    EXPECT_TRUE(play->mRoutesAreAssigned);
    EXPECT_EQ(play->mTargets[0]->mPlay, play.get());
    // With the target gone the longest remaining item is R1 at 6 s. The second call must work this
    // out again, so a duration from an earlier call may not be reused after the play changes.
    play->mTargets.clear();
    EXPECT_FLOAT_EQ(play->GetDurationInSeconds(), 6.f);
}

TEST(EntityModelTest, ModelSequencesAndDescriptionsReadFromTheSport) {
    std::unique_ptr<XMLGameContainer> sport;
    ASSERT_EQ(XMLGameContainer::LoadFromFile(FixturePath("sport-soccer.3pg"), sport),
              XMLProcessingErrors::ErrorCodeEnum::Success);
    ModelSequenceManager manager;
    for (const XML3DModelSequence& record : sport->m3DModelSequences->mSequences) {
        // The manager takes ownership of each sequence, so the pointer returned by the lookup
        // below is valid only while the manager holds it.
        manager.mSequences.push_back(ModelSequence::CreateFromXML(&record));
    }
    ModelSequence* run = manager.GetModelSequenceByName("Run");
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(run->mSequence.size(), 4u);
    EXPECT_EQ(run->mSequence[3].mName, "PlayerRun4");
    EXPECT_EQ(run->mCameraAttachOffset, Vector3(0.f, 1.6f, 0.2f));
    // Lookup is case-sensitive, and a blank name finds nothing.
    EXPECT_EQ(manager.GetModelSequenceByName("run"), nullptr);
    EXPECT_EQ(manager.GetModelSequenceByName(" "), nullptr);

    XML3DModelSequence withoutOffset;
    // The name is set so that the error can quote it. Only the camera offset is lacking, and that
    // alone is enough for a refusal.
    withoutOffset.mName = "Broken";
    std::string error;
    EXPECT_EQ(ModelSequence::CreateFromXML(&withoutOffset, &error), nullptr);
    EXPECT_EQ(error, "ModelSequence [Broken] has no CameraAttachOffset element");

    auto idle = ModelOfEntity::CreateFromXML(&sport->m3DModels[0].mModels[0]);
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->mBallAttachOffset, Vector3(0.35f, 0.7f, 14.f));
    ASSERT_EQ(idle->mMaterials.size(), 2u);
    EXPECT_EQ(idle->mMaterials[1].mOriginalName, "Skin");
    EXPECT_EQ(idle->mMaterials[1].mDiffuseColor, Color(0.8f, 0.6f, 0.5f, 1.f));
    EXPECT_EQ(idle->mMaterials[0].mEmissiveColor, Color(0.f, 0.f, 0.f, 1.f));
}

}  // namespace
}  // namespace kelv
