/*
 * Holds Refs to added objects in the order they were added, and a fixed table of features that
 * decides what is drawn on them. PlayManager owns its PlayTeam objects, and each team lists its
 * own players, so player updates go through the teams. Feature changes enter through
 * ShowObjectsRoutesAndTrails, which stores them and runs the matching update.
 */
#pragma once
// The scene objects of one built play (balls, props, static models with the field, teams of
// players, each group under its own container) and the display features applied to them.

#include "platform/math/Math.h"
#include "platform/scene/Ref.h"
#include "play/EntityDisplayFeaturesEnum.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace kelv {

class SceneObject;

// A named list of players with a container and a number of its own. It applies no features itself;
// PlayManager reads Players() for that.
class PlayTeam {
public:
    PlayTeam();
    explicit PlayTeam(const std::string& name);

    const std::vector<Ref<SceneObject>>& Players() const { return mPlayers; }
    const std::string& Name() const { return mName; }
    int UniqueID() const { return mUniqueID; }
    SceneObject* GetContainer() const { return mContainer.Get(); }

    void SetContainer(SceneObject* container);
    void AddPlayer(const std::string& name, SceneObject* playerObject);

private:
    std::vector<Ref<SceneObject>> mPlayers;
    std::string mName;
    Ref<SceneObject> mContainer;
    // Declared after mContainer, so it is not yet set while mContainer is being initialised.
    int mUniqueID;
};

class PlayManager {
public:
    PlayManager();
    PlayManager(const PlayManager&) = delete;
    PlayManager& operator=(const PlayManager&) = delete;

    void SetContainer(SceneObject* container);
    void AddBall(const std::string& name, SceneObject* ballObject);
    void AddProp(const std::string& name, SceneObject* propObject);
    void AddStaticModel(const std::string& name, SceneObject* object);
    PlayTeam* AddTeam(const std::string& name);

    void ShowObjectsRoutesAndTrails(EntityDisplayFeaturesEnum feature, bool show, const Color& color);
    void UpdateBallDisplayObjects();
    void UpdatePlayerDisplayObjects();
    void HideAllObjectTrails();
    void UnhideAllObjectTrails(bool clearTrails);

    bool IsFeatureActive(EntityDisplayFeaturesEnum feature) const;
    Color GetFeatureColor(EntityDisplayFeaturesEnum feature) const;

    const std::vector<Ref<SceneObject>>& Balls() const { return mBalls; }
    const std::vector<Ref<SceneObject>>& Props() const { return mProps; }
    const std::vector<Ref<SceneObject>>& StaticModels() const { return mStaticModels; }
    const std::vector<std::unique_ptr<PlayTeam>>& Teams() const { return mTeams; }
    SceneObject* GetBallsContainer() const { return mBallsContainer.Get(); }
    SceneObject* GetPropsContainer() const { return mPropsContainer.Get(); }
    SceneObject* GetStaticModelsContainer() const { return mStaticModelsContainer.Get(); }
    SceneObject* GetTeamsContainer() const { return mTeamsContainer.Get(); }

private:
    // The defaults mean off and white, so nothing is highlighted, routed or trailed until a
    // feature is switched on.
    struct Feature {
        bool active = false;
        Color color = Colors::White;
    };
    // Does no range check, unlike IsFeatureActive and GetFeatureColor, so the feature's value must
    // be below the table's size.
    const Feature& Get(EntityDisplayFeaturesEnum feature) const {
        return mFeatures[static_cast<size_t>(feature)];
    }

    Ref<SceneObject> mPlayObjectsContainer;
    Ref<SceneObject> mBallsContainer;
    Ref<SceneObject> mPropsContainer;
    Ref<SceneObject> mStaticModelsContainer;
    Ref<SceneObject> mTeamsContainer;
    // An entry stays in the list when its object goes away, so users must check Get() for null.
    std::vector<Ref<SceneObject>> mBalls;
    std::vector<Ref<SceneObject>> mProps;
    std::vector<Ref<SceneObject>> mStaticModels;
    // Held by pointer so that a team keeps its address when the vector grows; AddTeam hands that
    // address out.
    std::vector<std::unique_ptr<PlayTeam>> mTeams;
    // One flag and colour per feature, indexed by the feature's value.
    std::array<Feature, 10> mFeatures{};
};

}  // namespace kelv
