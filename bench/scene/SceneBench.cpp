// The engine's frame and the event broadcast, each beside a plain loop making the same calls, so
// that the ratio shows what the engine and the manager add.

#include <benchmark/benchmark.h>

#include <any>
#include <memory>
#include <vector>

#include "core/EventManager.h"
#include "platform/scene/Engine.h"

namespace kelv {
namespace {

constexpr int kObjects = 1000;
constexpr int kEvents = 1000;
constexpr int kSubscribers = 10;
constexpr float kFrame = 1.f / 60.f;

// Tick is virtual so that the plain loop also pays for a virtual call. Through the engine, Update
// is called first and calls Tick in turn, so that extra call counts towards the engine's share.
class Spinner : public Component {
public:
    virtual void Tick() { mAngle += 1.5f; }
    float mAngle = 0.f;

protected:
    void Update() override { Tick(); }
};

void EngineFrameWith1000Objects(benchmark::State& state) {
    Engine engine;
    for (int i = 0; i < kObjects; ++i) SceneObject::Create("spinner")->AddComponent<Spinner>();
    // This step is outside the timed loop, so the work of an object's first frame is not counted.
    engine.Step(kFrame);  // starts
    for (auto _ : state) engine.Step(kFrame);
    // Both benchmarks count one item per object per iteration, so their items per second compare
    // directly.
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(EngineFrameWith1000Objects);

// The spinners are owned by the vector and belong to no engine or scene object, which leaves just
// the calls and the additions.
void PlainLoopOver1000Objects(benchmark::State& state) {
    std::vector<std::unique_ptr<Spinner>> spinners;
    for (int i = 0; i < kObjects; ++i) spinners.push_back(std::make_unique<Spinner>());
    for (auto _ : state) {
        for (auto& s : spinners) s->Tick();
        // Makes the compiler treat the mAngle writes as seen, so it cannot merge or remove ticks
        // across iterations.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(PlainLoopOver1000Objects);

// Both event benchmarks end in this same handler, so the type test and the payload cast cost the
// same on each side.
class Subscriber : public Component {
public:
    void HandleBroadcastEvent(EventManager::EventTypeEnum type, const EventManager::EventPayload& payload) {
        if (type == EventManager::EventTypeEnum::UILayoutMarkedForRebuild) {
            // The pointer form of any_cast gives null when the payload is not an int, where the
            // reference form would throw.
            if (const int* v = std::any_cast<int>(&payload)) mSum += *v;
        }
    }
    long mSum = 0;
};

void EventManager1000QueuedEventsTo10Subscribers(benchmark::State& state) {
    Engine engine;
    EventManager* manager = EventManager::Instance();
    for (int i = 0; i < kSubscribers; ++i) {
        auto* s = SceneObject::Create("subscriber")->AddComponent<Subscriber>();
        EventManager::AddOnEvent(EventManager::EventCallback::Bind(s, &Subscriber::HandleBroadcastEvent));
    }
    for (auto _ : state) {
        // The whole batch is queued before the single ProcessEventQueue call, so each iteration
        // times both filling and draining the queue.
        for (int e = 0; e < kEvents; ++e)
            manager->AddToBroadcastQueue(EventManager::EventTypeEnum::UILayoutMarkedForRebuild, e);
        manager->ProcessEventQueue();
    }
    state.SetItemsProcessed(state.iterations() * kEvents * kSubscribers);
}
BENCHMARK(EventManager1000QueuedEventsTo10Subscribers);

// The engine is here only for creating the subscribers' scene objects; it is never stepped.
void PlainLoop1000EventsTo10Subscribers(benchmark::State& state) {
    Engine engine;
    std::vector<Subscriber*> subscribers;
    for (int i = 0; i < kSubscribers; ++i) {
        subscribers.push_back(SceneObject::Create("subscriber")->AddComponent<Subscriber>());
    }
    std::vector<EventManager::BroadcastEvent> queue;
    for (auto _ : state) {
        // Uses the manager's own BroadcastEvent type, so building an event with its std::any
        // payload is part of this baseline too.
        for (int e = 0; e < kEvents; ++e)
            queue.emplace_back(EventManager::EventTypeEnum::UILayoutMarkedForRebuild, e);
        // Events run in the outer loop, so every subscriber sees event e before any sees e + 1.
        // The payloads 0 to 999 add 499,500 to each mSum per iteration.
        for (const auto& event : queue) {
            for (Subscriber* s : subscribers) s->HandleBroadcastEvent(event.mEventType, event.mPayload);
        }
        // Clearing keeps the vector's capacity, so the queue grows only during the first
        // iteration.
        queue.clear();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEvents * kSubscribers);
}
BENCHMARK(PlainLoop1000EventsTo10Subscribers);

}  // namespace
}  // namespace kelv
