// One frame of a built play in the scene (players and balls posed by their components, route lines
// redrawn), beside sampling the same routes and ball events with no scene at all. The ratio is the
// cost of the scene graph, the pools and the line updates.

#include "PosingPlaybook.h"
#include "platform/log/Log.h"
#include "platform/physics/MeshCollider.h"
#include "platform/scene/Engine.h"
#include "play/EntityBall.h"
#include "play/EntityDisplayedComponent.h"
#include "play/EntityPlay.h"
#include "play/EntityPlayer.h"
#include "play/EntityRoute.h"
#include "play/EntityTeam.h"
#include "play/GameModelManager.h"
#include "play/PlayBuilder.h"
#include "play/PlayClock.h"
#include "play/PlayTemplates.h"
#include "play/XMLPlaybookContainer.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kelv;

// Members are built in the order engine, models, builder and destroyed in reverse, so the engine
// exists before the constructor creates anything in the scene and outlives both the pools and the
// builder.
struct BuiltPlay {
    BuiltPlay() {
        Log::SetMinimumLevel(LogLevel::Error);
        RegisterPlayTemplates();
        // The first callback accepts every name and the second makes a bare scene object named
        // after the pool's asset, so posing is measured without loading any model file.
        models.SetModelSource([](const std::string&) { return true; },
                              [](GameModelPool& pool) { return SceneObject::Create(pool.AssetName); });
        for (const char* name : {"PlayerIdle", "PlayerRun1", "SoccerBall", "Cone"}) {
            auto model = std::make_unique<ModelOfEntity>();
            model->mName = name;
            model->mFileName = std::string(name) + ".fbx";
            models.CreateModelPool(name, std::move(model), true, true);
        }
        builder.mGameModelManager = &models;
        std::unique_ptr<XMLPlaybookContainer> document;
        XMLPlaybookContainer::LoadFromText(kPosingPlaybook, document);
        // A playbook that fails to load leaves document null and skips the build; both benchmarks
        // test mEntityPlay before they start timing.
        if (document) builder.BuildPlayFromContainer(*document);
    }
    Engine engine;
    GameModelManager models;
    PlayBuilder builder;
};

void BM_FrameOfBuiltPlay(benchmark::State& state) {
    BuiltPlay play;
    if (!play.builder.mEntityPlay) {
        state.SkipWithError("the playbook did not build");
        return;
    }
    float t = 0.f;
    for (auto _ : state) {
        // The clock is set before Step, so the frame is posed for this t and not for the previous
        // one.
        PlayClock::SetCurrentPlayTimeInSeconds(t);
        play.engine.Step(1.f / 60.f);
        // The play loops: t grows by 1/60 s for about 480 frames, goes just past 8, then returns
        // to 0.
        t = t > 8.f ? 0.f : t + 1.f / 60.f;
    }
}
BENCHMARK(BM_FrameOfBuiltPlay);

// Builds the same play but never steps the engine or sets the play clock; t goes straight into the
// sampling calls.
void BM_SamplingOnly(benchmark::State& state) {
    BuiltPlay play;
    EntityPlay* entities = play.builder.mEntityPlay.get();
    if (!entities) {
        state.SkipWithError("the playbook did not build");
        return;
    }
    float t = 0.f;
    for (auto _ : state) {
        for (auto& team : entities->mTeams) {
            for (auto& player : team->mPlayers) {
                Vector3 p(0.f), offset(0.f);
                float heading = 0.f;
                std::string model, sequence;
                bool fromSequence = false;
                // A player without a route costs only the locals above, and p stays at zero.
                if (EntityRoute* route = player->GetRoute()) {
                    route->GetPositionAndModelAtTime(t, p, heading, model, sequence, fromSequence, offset);
                    // The results are handed to DoNotOptimize because nothing else reads them, and
                    // the compiler could otherwise drop the work.
                    benchmark::DoNotOptimize(route->GetWaypointPositionsAtTime(t, 1, 2));
                }
                benchmark::DoNotOptimize(p);
            }
        }
        for (auto& ball : entities->mBalls) {
            Vector3 p(0.f);
            float heading = 0.f;
            // Balls are sampled from their events at the same t as the players, so one iteration
            // matches one frame.
            ball->GetEventLocationAtTime(t, p, heading);
            benchmark::DoNotOptimize(p);
        }
        t = t > 8.f ? 0.f : t + 1.f / 60.f;
    }
}
BENCHMARK(BM_SamplingOnly);

}  // namespace
