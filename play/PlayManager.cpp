/*
 * Collects the objects of one play under group containers and turns a table of display features
 * into highlights, routes and trails on them. The add methods rename each object, store a Ref to
 * it and hang it under its group. ShowObjectsRoutesAndTrails stores one feature and then reapplies
 * the whole table to the balls or to the players of the teams. No add method applies the features,
 * so an update has to run after entities are added or their mFeatured changes.
 */
#include "play/PlayManager.h"

#include "platform/log/Log.h"
#include "platform/scene/SceneObject.h"
#include "play/EntityBall.h"
#include "play/EntityBallComponent.h"
#include "play/EntityBoxComponent.h"
#include "play/EntityFieldComponent.h"
#include "play/EntityPropComponent.h"
#include "play/EntityStaticModelComponent.h"
#include "play/EntityPlayer.h"
#include "play/EntityPlayerComponent.h"
#include "play/GameConstants.h"

#include <atomic>
#include <cstdio>

namespace kelv {

namespace {
// Teams take the value after the increment, so the first one gets 2. Being atomic, it gives
// different numbers to teams built on different threads.
std::atomic<int> gTeamCounter{1};

// Pads with zeros to at least four digits: 7 gives 0007, while 12345 keeps all five. The buffer
// holds the longest 32-bit value, 11 characters with its sign, and the terminator.
std::string FourDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%04d", value);
    return text;
}

// A failed creation gives an empty Ref, whose null Get() ParentAtUnitScale accepts both as child
// and as parent.
Ref<SceneObject> MakeContainer(const std::string& name) {
    SceneObject* object = SceneObject::Create(name);
    return object ? object->GetRef() : Ref<SceneObject>();
}

// A null parent leaves the child without one. The local scale becomes 1 whatever it was before, so
// a scale meant to last must be set after this call.
void ParentAtUnitScale(SceneObject* child, SceneObject* parent) {
    if (!child) return;
    child->GetTransform().SetParent(parent ? &parent->GetTransform() : nullptr, false);
    child->GetTransform().SetLocalScale(Vector3(1.f));
}

using F = EntityDisplayFeaturesEnum;

// The featured colour wins over the all-objects colour for a featured entity; hidden is white.
template <class Show>
void Decide(bool featured, bool featuredOn, const Color& featuredColor, bool allOn, const Color& allColor,
            Show show) {
    // Each path calls show once, so a line shown earlier is also turned off when its feature goes.
    // With featured red and all-objects blue both on, a featured entity gets red and the others
    // blue; with the featured feature off, both get blue.
    if (featured && featuredOn) {
        show(true, featuredColor);
    } else if (allOn) {
        show(true, allColor);
    } else {
        show(false, Colors::White);
    }
}
}  // namespace

// The container is made in the body because its name needs mUniqueID, which is declared after
// mContainer and so is initialised later.
PlayTeam::PlayTeam() : mUniqueID(++gTeamCounter) {
    mContainer = MakeContainer(Format("PlayTeam[{0}]", FourDigits(mUniqueID)));
}

// The number keeps containers of teams with equal names apart: a first team called Home gets
// [Home][0002].
PlayTeam::PlayTeam(const std::string& name) : mName(name), mUniqueID(++gTeamCounter) {
    mContainer = MakeContainer(Format("[{0}][{1}]", name, FourDigits(mUniqueID)));
}

// Moves the team's own container, and its players go along as children of it. Null detaches the
// team from its parent.
void PlayTeam::SetContainer(SceneObject* container) {
    SceneObject* own = mContainer.Get();
    if (!own) return;
    ParentAtUnitScale(own, container);
}

// Null is ignored, and an existing EntityPlayerComponent is kept with its state. Duplicates are
// not checked: adding the same object twice lists it twice, and each update then handles it twice.
void PlayTeam::AddPlayer(const std::string& name, SceneObject* playerObject) {
    if (!playerObject) return;
    if (!playerObject->GetComponent<EntityPlayerComponent>())
        playerObject->AddComponent<EntityPlayerComponent>();
    playerObject->SetName(Format("[{0}]", name));
    mPlayers.push_back(playerObject->GetRef());
    // Without a team container the player is still listed but keeps its present parent and scale.
    if (SceneObject* own = mContainer.Get()) ParentAtUnitScale(playerObject, own);
}

// The group containers exist from construction on, so objects can be added before SetContainer
// gives the groups a common parent.
PlayManager::PlayManager()
    : mBallsContainer(MakeContainer(GameConstants::BallsSceneObjectContainerName)),
      mPropsContainer(MakeContainer(GameConstants::PropsSceneObjectContainerName)),
      mStaticModelsContainer(MakeContainer(GameConstants::StaticModelsSceneObjectContainerName)),
      mTeamsContainer(MakeContainer(GameConstants::TeamsSceneObjectContainerName)) {}

// Only the four groups are moved; teams, players and other objects follow as their descendants.
// Null detaches the groups.
void PlayManager::SetContainer(SceneObject* container) {
    mPlayObjectsContainer = container ? container->GetRef() : Ref<SceneObject>();
    for (auto* child : {&mBallsContainer, &mPropsContainer, &mStaticModelsContainer, &mTeamsContainer}) {
        ParentAtUnitScale(child->Get(), container);
    }
}

// The component may still have no mEntityBall after this; UpdateBallDisplayObjects passes the ball
// over until one is set.
void PlayManager::AddBall(const std::string& name, SceneObject* ballObject) {
    if (!ballObject) return;
    if (!ballObject->GetComponent<EntityBallComponent>()) ballObject->AddComponent<EntityBallComponent>();
    ballObject->SetName(Format("[{0}]", name));
    mBalls.push_back(ballObject->GetRef());
    // If the group container is gone, the null parent detaches the ball, unlike AddPlayer, which
    // then leaves the parent alone.
    ParentAtUnitScale(ballObject, mBallsContainer.Get());
}

void PlayManager::AddProp(const std::string& name, SceneObject* propObject) {
    if (!propObject) return;
    if (!propObject->GetComponent<EntityPropComponent>()) propObject->AddComponent<EntityPropComponent>();
    propObject->SetName(Format("[{0}]", name));
    mProps.push_back(propObject->GetRef());
    ParentAtUnitScale(propObject, mPropsContainer.Get());
}

void PlayManager::AddStaticModel(const std::string& name, SceneObject* object) {
    if (!object) return;
    if (!object->GetComponent<EntityPropComponent>()) object->AddComponent<EntityPropComponent>();
    object->SetName(Format("[{0}]", name));
    mStaticModels.push_back(object->GetRef());
    ParentAtUnitScale(object, mStaticModelsContainer.Get());
}

// The manager owns the team. The returned pointer stays valid while more teams are added, because
// the vector moves the unique_ptrs and not the teams.
PlayTeam* PlayManager::AddTeam(const std::string& name) {
    mTeams.push_back(std::make_unique<PlayTeam>(name));
    PlayTeam* team = mTeams.back().get();
    team->SetContainer(mTeamsContainer.Get());
    return team;
}

bool PlayManager::IsFeatureActive(EntityDisplayFeaturesEnum feature) const {
    const auto index = static_cast<size_t>(feature);
    return index < mFeatures.size() && mFeatures[index].active;
}

// An inactive feature still reports the colour last stored for it; white comes back for one never
// set or out of range.
Color PlayManager::GetFeatureColor(EntityDisplayFeaturesEnum feature) const {
    const auto index = static_cast<size_t>(feature);
    return index < mFeatures.size() ? mFeatures[index].color : Colors::White;
}

// Both flag and colour are replaced, even when show is false. The whole group is then recomputed,
// since one feature can uncover another: turning FeaturedBallRoutes off lets an active
// AllBallRoutes colour reach the featured balls.
void PlayManager::ShowObjectsRoutesAndTrails(EntityDisplayFeaturesEnum feature, bool show,
                                             const Color& color) {
    switch (feature) {
        case F::AllBallRoutes:
        case F::AllBallTrails:
        case F::FeaturedBalls:
        case F::FeaturedBallRoutes:
        case F::FeaturedBallTrails:
            mFeatures[static_cast<size_t>(feature)] = {show, color};
            UpdateBallDisplayObjects();
            return;
        case F::AllPlayerRoutes:
        case F::AllPlayerTrails:
        case F::FeaturedPlayers:
        case F::FeaturedPlayerRoutes:
        case F::FeaturedPlayerTrails:
            mFeatures[static_cast<size_t>(feature)] = {show, color};
            UpdatePlayerDisplayObjects();
            return;
        default:
            return;
    }
}

// Works from mFeatures alone and sets highlight, route and trail for each ball, so it can be
// repeated at will. The highlight has no all-objects form: a ball that is not featured never gets
// one here.
void PlayManager::UpdateBallDisplayObjects() {
    for (const auto& ref : mBalls) {
        SceneObject* object = ref.Get();
        auto* component = object ? object->GetComponent<EntityBallComponent>() : nullptr;
        // Passes over objects that are gone, lack the component or have no entity yet, as
        // mFeatured is read from the entity.
        if (!component || !component->mEntityBall) continue;
        const bool featured = component->mEntityBall->mFeatured;
        const Feature& disc = Get(F::FeaturedBalls);
        if (featured && disc.active) {
            component->ShowHighlight(true, disc.color);
        } else {
            component->ShowHighlight(false, Colors::White);
        }
        Decide(featured, Get(F::FeaturedBallRoutes).active, Get(F::FeaturedBallRoutes).color,
               Get(F::AllBallRoutes).active, Get(F::AllBallRoutes).color,
               [&](bool show, const Color& c) { component->ShowRoute(show, c); });
        Decide(featured, Get(F::FeaturedBallTrails).active, Get(F::FeaturedBallTrails).color,
               Get(F::AllBallTrails).active, Get(F::AllBallTrails).color,
               [&](bool show, const Color& c) { component->ShowTrail(show, c); });
    }
}

// Follows the same rules as the balls, but reaches players through their teams; a player outside
// mTeams is not updated.
void PlayManager::UpdatePlayerDisplayObjects() {
    for (const auto& team : mTeams) {
        for (const auto& ref : team->Players()) {
            SceneObject* object = ref.Get();
            auto* component = object ? object->GetComponent<EntityPlayerComponent>() : nullptr;
            if (!component || !component->mEntityPlayer) continue;
            const bool featured = component->mEntityPlayer->mFeatured;
            const Feature& disc = Get(F::FeaturedPlayers);
            if (featured && disc.active) {
                component->ShowHighlight(true, disc.color);
            } else {
                component->ShowHighlight(false, Colors::White);
            }
            Decide(featured, Get(F::FeaturedPlayerRoutes).active, Get(F::FeaturedPlayerRoutes).color,
                   Get(F::AllPlayerRoutes).active, Get(F::AllPlayerRoutes).color,
                   [&](bool show, const Color& c) { component->ShowRoute(show, c); });
            Decide(featured, Get(F::FeaturedPlayerTrails).active, Get(F::FeaturedPlayerTrails).color,
                   Get(F::AllPlayerTrails).active, Get(F::AllPlayerTrails).color,
                   [&](bool show, const Color& c) { component->ShowTrail(show, c); });
        }
    }
}

// Turns trails off without touching mFeatures, so the choices survive for UnhideAllObjectTrails.
// Any update in between, such as one from ShowObjectsRoutesAndTrails, shows the active trails
// again.
void PlayManager::HideAllObjectTrails() {
    for (const auto& ref : mBalls) {
        SceneObject* object = ref.Get();
        auto* component = object ? object->GetComponent<EntityBallComponent>() : nullptr;
        if (component && component->mEntityBall) component->ShowTrail(false, Colors::White);
    }
    for (const auto& team : mTeams) {
        for (const auto& ref : team->Players()) {
            SceneObject* object = ref.Get();
            auto* component = object ? object->GetComponent<EntityPlayerComponent>() : nullptr;
            if (component && component->mEntityPlayer) component->ShowTrail(false, Colors::White);
        }
    }
}

// Clearing comes before the updates, so trails are cleared before they are shown again. It also
// reaches components without an entity, which the updates pass over.
void PlayManager::UnhideAllObjectTrails(bool clearTrails) {
    if (clearTrails) {
        for (const auto& ref : mBalls) {
            SceneObject* object = ref.Get();
            if (auto* component = object ? object->GetComponent<EntityBallComponent>() : nullptr)
                component->ClearTrail();
        }
        for (const auto& team : mTeams) {
            for (const auto& ref : team->Players()) {
                SceneObject* object = ref.Get();
                if (auto* component = object ? object->GetComponent<EntityPlayerComponent>() : nullptr) {
                    component->ClearTrail();
                }
            }
        }
    }
    // Recomputes from the stored features, so only trails whose feature is active come back;
    // highlights and routes are set again as well.
    UpdateBallDisplayObjects();
    UpdatePlayerDisplayObjects();
}

}  // namespace kelv
