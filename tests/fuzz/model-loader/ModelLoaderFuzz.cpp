// Feeds bytes to the model loader (placeholder text, glTF JSON and GLB, chosen by the bytes as the
// app chooses) and puts every template that loads into the scene of a fresh engine: instantiated
// twice, its clips played over a few frames, its renderers' bounds taken, then torn down with the
// engine. Nothing may crash, hang or touch memory it should not, and a failed load must leave no
// template and say why.

#include "platform/log/Log.h"
#include "platform/render/Animation.h"
#include "platform/render/ModelLoader.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Engine.h"

#include <cstdint>
#include <span>
#include <string>

namespace {

void PlayInScene(const kelv::ModelTemplate& model) {
    kelv::Engine engine;
    kelv::SceneObject* first = model.Instantiate();
    if (!first) {
        if (!model.GetNodes().empty()) __builtin_trap();
        return;
    }
    kelv::SceneObject* second = model.Instantiate(&first->GetTransform());
    if (!second) __builtin_trap();
    if (auto* animation = first->GetComponent<kelv::Animation>()) {
        for (kelv::AnimationState* state : animation->GetStates()) {
            animation->Play(state->GetName());
            engine.Step(0.25f);
            state->SetNormalizedTime(0.5f);
            animation->Sample();
        }
    }
    engine.Step(1.f / 30.f);
    engine.Step(2.f);
    volatile float sink = 0.f;
    for (const kelv::Renderer* renderer : first->GetComponentsInChildren<kelv::Renderer>(true))
        sink = sink + renderer->GetBounds().GetSize().x;
    (void)sink;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        kelv::Log::SetStderrEnabled(false);
        return true;
    }();
    (void)quiet;

    std::shared_ptr<kelv::ModelTemplate> model;
    std::string message;
    const kelv::ModelLoadResult result =
        kelv::ModelLoader::Load("FuzzModel", std::span<const uint8_t>(data, size), model, message);
    if (result != kelv::ModelLoadResult::Ok) {
        if (model || message.empty()) __builtin_trap();
        return 0;
    }
    if (!model) __builtin_trap();
    std::string invalid;
    if (!model->Validate(invalid)) __builtin_trap();  // a loaded template is whole
    PlayInScene(*model);
    return 0;
}
