/*
 * Turns a play record into owned entities, then links routes to the players and balls that stand
 * at their starts. Loading checks the required scales and the entity counts first and gives no
 * play if an entity fails to read. Linking is a separate step: it gathers the near pairs of route
 * and entity, sorts them by distance and hands routes out nearest first, writing a pointer on both
 * sides. The duration query depends on those links, so it clears and redoes them itself.
 */
#include "play/EntityPlay.h"

#include "play/EntityReading.h"
#include "play/EntityRouteDistance.h"
#include "play/XMLDataDefinitions.h"

#include <algorithm>

namespace kelv {

namespace {

// 0.016 squared: an entity this near a route's start takes the route.
constexpr float kAssignmentDistanceSquared = 0.000256f;

// A count exactly at the limit passes: 1000 is accepted and 1001 refused. The message is written
// only when the caller gave an error string.
bool TooMany(size_t count, const char* what, std::string* error) {
    if (count <= EntityPlay::kMaxEntitiesPerKind) return false;
    if (error) *error = std::string("Play has more ") + what + " than the limit";
    return true;
}

// Reads every item of a wrapped list into the play with `add`; false on the first that cannot be read.
template <class Entity, class Record, class Add>
bool ReadEach(const std::vector<Record>& records, Add add, std::string* error) {
    // Items are added one by one, so on a failure the earlier ones are already in the play and the
    // caller has to drop it as a whole.
    for (const Record& record : records) {
        auto entity = Entity::CreateFromXML(&record, error);
        if (!entity) return false;
        add(std::move(entity));
    }
    return true;
}

}  // namespace

std::unique_ptr<EntityPlay> EntityPlay::CreateFromXML(const XMLEntityPlay* record, std::string* error) {
    if (!record) return nullptr;
    const XMLEntityPlay& r = *record;
    using D = XMLDataDefinitions;
    if (!entityread::Require(error, "Play", r.mName,
                             {{r.m2DBallScale.has_value(), D::XMLEntityPlayTwoDBallScaleElementName},
                              {r.m2DPlayScale.has_value(), D::XMLEntityPlayTwoDPlayScaleElementName},
                              {r.m2DPlayerScale.has_value(), D::XMLEntityPlayTwoDPlayerScaleElementName},
                              {r.m2DPropScale.has_value(), D::XMLEntityPlayTwoDPropScaleElementName},
                              {r.m2DTargetScale.has_value(), D::XMLEntityPlayTwoDTargetScaleElementName}})) {
        return nullptr;
    }
    // Players are summed over the teams, so the limit holds for the play as a whole: two teams of
    // 600 make 1200 and are refused.
    size_t players = 0;
    for (const XMLEntityPlayers& team : r.mTeams) players += team.mPlayers.size();
    // Counted on the raw records before any entity is made, so an oversized play is refused
    // without converting it.
    if (TooMany(r.mTeams.size(), "teams", error) || TooMany(players, "players", error) ||
        TooMany(r.mBalls ? r.mBalls->mBalls.size() : 0, "balls", error) ||
        TooMany(r.mCameraShots ? r.mCameraShots->mCameraShots.size() : 0, "camera shots", error) ||
        TooMany(r.mProps ? r.mProps->mProps.size() : 0, "props", error) ||
        TooMany(r.mRoutes ? r.mRoutes->mRoutes.size() : 0, "routes", error) ||
        TooMany(r.mTargets ? r.mTargets->mTargets.size() : 0, "targets", error)) {
        return nullptr;
    }

    auto play = std::make_unique<EntityPlay>();
    // The add lambdas capture this plain pointer while play keeps ownership, so an early return of
    // nullptr frees the partly filled play.
    EntityPlay* p = play.get();
    p->m2DBallScale = entityread::V2(r.m2DBallScale);
    p->m2DPlayScale = entityread::V2(r.m2DPlayScale);
    p->m2DPlayerScale = entityread::V2(r.m2DPlayerScale);
    p->m2DPropScale = entityread::V2(r.m2DPropScale);
    p->m2DTargetScale = entityread::V2(r.m2DTargetScale);
    p->mName = entityread::Text(r.mName);
    p->mVisible = r.mVisible;

    if (r.mBalls && !ReadEach<EntityBall>(
                        r.mBalls->mBalls, [p](auto e) { p->AddBall(std::move(e)); }, error)) {
        return nullptr;
    }
    if (r.mCameraShots &&
        !ReadEach<EntityCameraShot>(
            r.mCameraShots->mCameraShots, [p](auto e) { p->AddCameraShot(std::move(e)); }, error)) {
        return nullptr;
    }
    if (r.mField) {
        p->mField = EntityBox::CreateFromXML(&*r.mField, error);
        if (!p->mField) return nullptr;
    }
    if (r.mProps && !ReadEach<EntityProp>(
                        r.mProps->mProps, [p](auto e) { p->AddProp(std::move(e)); }, error)) {
        return nullptr;
    }
    if (r.mRoutes && !ReadEach<EntityRoute>(
                         r.mRoutes->mRoutes, [p](auto e) { p->AddRoute(std::move(e)); }, error)) {
        return nullptr;
    }
    if (r.mTargets && !ReadEach<EntityTarget>(
                          r.mTargets->mTargets, [p](auto e) { p->AddTarget(std::move(e)); }, error)) {
        return nullptr;
    }
    if (!ReadEach<EntityTeam>(
            r.mTeams, [p](auto e) { p->AddTeam(std::move(e)); }, error))
        return nullptr;
    return play;
}

void EntityPlay::AddBall(std::unique_ptr<EntityBall> ball) {
    if (ball) mBalls.push_back(std::move(ball));
}
void EntityPlay::AddCameraShot(std::unique_ptr<EntityCameraShot> shot) {
    if (shot) mCameraShots.push_back(std::move(shot));
}
void EntityPlay::AddProp(std::unique_ptr<EntityProp> prop) {
    if (prop) mProps.push_back(std::move(prop));
}
void EntityPlay::AddRoute(std::unique_ptr<EntityRoute> route) {
    if (route) mRoutes.push_back(std::move(route));
}
void EntityPlay::AddTarget(std::unique_ptr<EntityTarget> target) {
    if (target) mTargets.push_back(std::move(target));
}
void EntityPlay::AddTeam(std::unique_ptr<EntityTeam> team) {
    if (team) mTeams.push_back(std::move(team));
}

void EntityPlay::AssignRoutes() {
    // With no routes the pass returns before setting the flag, so routes added later can still be
    // assigned.
    if (mRoutesAreAssigned || mRoutes.empty()) return;
    mRoutesAreAssigned = true;
    for (auto& target : mTargets) target->SetPlay(this);
    // ClearRouteAssignments leaves the routes' side of the links in place, so it is reset here. A
    // leftover entity would make the walk below pass its route over.
    for (auto& route : mRoutes) route->ClearRoutedEntity();
    size_t entities = 0;
    for (auto& team : mTeams) {
        for (auto& player : team->mPlayers) {
            player->ClearRoute();
            ++entities;
        }
    }
    for (auto& ball : mBalls) {
        ball->ClearRoute();
        ++entities;
    }
    const size_t routes = mRoutes.size();
    if (entities == 0) return;

    // Only candidates near enough can take a route: the walk below ends at the first farther one,
    // so the others are never gathered.
    std::vector<EntityRouteDistance> candidates;
    for (auto& route : mRoutes) {
        for (auto& team : mTeams) {
            for (auto& player : team->mPlayers) {
                // The limit is in squared units, 0.016 * 0.016 = 0.000256, and a distance exactly
                // on it still counts as near.
                float d = EntityRouteDistance::CalculateDistance(route.get(), player.get());
                if (d <= kAssignmentDistanceSquared) candidates.push_back({route.get(), player.get(), d, 0});
            }
        }
        for (auto& ball : mBalls) {
            float d = EntityRouteDistance::CalculateDistance(route.get(), ball.get());
            if (d <= kAssignmentDistanceSquared) candidates.push_back({route.get(), ball.get(), d, 0});
        }
    }
    // Stable, so that equal distances keep creation order and the result never depends on the sort.
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const EntityRouteDistance& a, const EntityRouteDistance& b) { return a.mDistance < b.mDistance; });

    // Caps how many candidates are weighed: 3 routes and 4 entities give max(6, 4) = 6. Candidates
    // whose route is already taken skip the increment and do not count, while those that are
    // weighed count even when no link is made.
    const size_t limit = std::max(2 * routes, entities);
    size_t walked = 0;
    for (EntityRouteDistance& c : candidates) {
        // A route that already has its entity is passed over; ending the pass here would leave
        // every route sorted after it without one.
        if (c.mRoute->HasRoutedEntity()) continue;
        if (c.mEntity->GetEntityKind() == EntityKind::Ball) {
            auto* ball = static_cast<EntityBall*>(c.mEntity);
            // An entity keeps the first route it gets, which is its nearest one still free. A
            // route refused here stays free for its next candidate in the list.
            if (ball->mAnimationType == EntityBall::AnimationTypeEnum::Waypoint && !ball->GetRoute()) {
                c.mRoute->SetRoutedEntity(ball);
                ball->SetRoute(c.mRoute);
            }
        } else if (c.mEntity->GetEntityKind() == EntityKind::Player) {
            auto* player = static_cast<EntityPlayer*>(c.mEntity);
            if (!player->GetRoute()) {
                c.mRoute->SetRoutedEntity(player);
                player->SetRoute(c.mRoute);
            }
        }
        if (++walked >= limit) break;
    }
}

void EntityPlay::ClearRouteAssignments() {
    for (auto& team : mTeams) {
        for (auto& player : team->mPlayers) player->ClearRoute();
    }
    for (auto& ball : mBalls) ball->ClearRoute();
    mRoutesAreAssigned = false;
}

float EntityPlay::GetDurationInSeconds() {
    // AssignRoutes returns at once while the flag is set, so the clear must come first. Asking for
    // the duration therefore rewrites the route links, and a route pointer read from a player
    // earlier may no longer be the player's route.
    ClearRouteAssignments();
    AssignRoutes();
    // Starting from 0 makes an empty play last 0 seconds, and routes that found no entity do not
    // count. With a player's route of 4, a ball's route of 5.5 and a target at 6, the result is 6.
    float d = 0.f;
    for (auto& team : mTeams) {
        for (auto& player : team->mPlayers) {
            if (player->GetRoute()) d = std::max(d, player->GetRoute()->GetDurationInSeconds());
        }
    }
    for (auto& ball : mBalls) {
        if (ball->GetRoute()) d = std::max(d, ball->GetRoute()->GetDurationInSeconds());
    }
    for (auto& target : mTargets) d = std::max(d, target->mTimeInSeconds);
    return d;
}

}  // namespace kelv
