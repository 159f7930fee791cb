/*
 * Turns the play time into a world pose for the bound ball once per update. The 2D position and
 * heading come from the route, the events or the resting position, depending on the animation
 * type, and are then converted to world space and written to this component's own transform. The
 * model is only switched on or off here.
 */
#include "play/EntityBallComponent.h"

#include "core/ApplicationConstants.h"
#include "play/EntityBall.h"
#include "play/EntityRoute.h"
#include "play/PlayClock.h"
#include "play/VisualizationConversion.h"

namespace kelv {

using AC = ApplicationConstants;

namespace {
const EntityDisplayedComponent::DisplaySettings kBallDisplay{
    AC::BallHighlightDefaultHeightOffset, AC::BallRouteDefaultWidth,
    AC::BallRouteDefaultHeightOffset,     false,
    AC::BallTrailDefaultTimeToLive,       AC::BallTrailDefaultStartWidth,
    AC::BallTrailDefaultEndWidth,         AC::BallTrailDefaultHeightOffset};

void PlaceAt(Transform& transform, const Vector3& position, float yaw) {
    transform.SetPosition(position);
    transform.SetEulerAngles(Vector3(0.f, yaw, 0.f));
}

// Accepts a null model, and calls SetActive only when the state really changes.
void SetModelActive(SceneObject* model, bool active) {
    if (model && model->IsActiveSelf() != active) model->SetActive(active);
}

}  // namespace

EntityBallComponent::EntityBallComponent() : EntityDisplayedComponent(kBallDisplay) {}
EntityBallComponent::EntityBallComponent(EntityBall* ball)
    : EntityDisplayedComponent(kBallDisplay), mEntityBall(ball) {}

EntityBase* EntityBallComponent::BoundEntity() const { return mEntityBall; }
EntityRoute* EntityBallComponent::BoundRoute() const {
    return mEntityBall ? mEntityBall->GetRoute() : nullptr;
}

void EntityBallComponent::Update() {
    // Both repairs run before the early returns, so their countdowns go on while the ball is
    // hidden.
    MeshColliderFixUpdate();
    EmissiveColorFixUpdate();
    EntityBall* ball = mEntityBall;
    if (!ball) return;
    SceneObject* model = ball->mActiveModel.Get();
    if (!ball->mVisible) {
        SetModelActive(model, false);
        return;
    }
    SetModelActive(model, true);

    const float t = PlayClock::CurrentPlayTimeInSeconds();
    // The fallback pose: a Waypoint ball without a route keeps it, as does a ball of type None.
    Vector3 position(ball->m2DVisualPosition.x, ball->m2DVisualPosition.y, 0.f);
    float heading = 0.f;
    if (ball->mAnimationType == EntityBall::AnimationTypeEnum::Waypoint && ball->GetRoute()) {
        ball->GetRoute()->GetPositionAtTime(t, position, heading);
    } else if (ball->mAnimationType == EntityBall::AnimationTypeEnum::Automatic) {
        ball->GetEventLocationAtTime(t, position, heading);
    }
    // Only the sampled z is scaled; the elevation is already in 3D units. With a factor of 0.5, z
    // = 4 and elevation 1 the height is 3.
    const float height =
        VisualizationConversion::mPlayerLocalSpace2DTo3DFactor * position.z + ball->m3DElevation;
    PlaceAt(GetTransform(), WorldPositionOf(Vector2(position.x, position.y), height), heading);
}

}  // namespace kelv
