#pragma once
// Builds the automatic ball events of every Automatic ball of a play, once, when the play is loaded
// (the playbook scene's PreProcessBallAnimations; it runs after route assignment, the model-sequence
// links and the conversion factors are in place). The catches come from the players' routes
// (waypoints that catch the ball) and from the targets that name it, in time order; between them
// the ball rests, flies, is caught and rides with its holder.

#include "play/EntityPlay.h"
#include "play/ModelOfEntity.h"

#include <functional>
#include <string>

namespace kelv {

// The description of a model by model name, for its ball attach offset: the model data of the
// scene's model pool of that name (GameModelManager::GetModelPoolByModelName), or none.
using ModelDescriptionLookup = std::function<const ModelOfEntity*(const std::string& modelName)>;

class AutomaticBallEventBuilder {
public:
    AutomaticBallEventBuilder() = delete;

    // Replaces the events of each Automatic ball of the play; other balls are left alone. Nothing
    // without a play. `lookup` may be empty (every attach-point offset is then zero).
    static void PreProcessBallAnimations(EntityPlay* play, const ModelDescriptionLookup& lookup);
};

}  // namespace kelv
