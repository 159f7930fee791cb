#pragma once
// A canvas of 800 x 600 with an event system, fingers and a wheel to drive it frame by frame at
// 0.125 s, and a resources folder of the test's own for button sounds and spinner frames.

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/storage/DataFolders.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kelv {

class WidgetTest : public ::testing::Test {
public:
    static constexpr float kStep = 0.125f;

    void SetUp() override;
    void TearDown() override;

    // A rectangle placed by its lower-left corner and size in the parent's rectangle (the canvas
    // when none is given).
    RectTransform* MakeRect(const std::string& name, float x, float y, float width, float height,
                            RectTransform* parent = nullptr);
    // A plain object under the parent's transform, or a root.
    SceneObject* MakeObject(const std::string& name, SceneObject* parent = nullptr);
    // A rectangle with an image, so presses land on it, and a T on it.
    template <class T>
    T* MakeWidget(const std::string& name, float x, float y, float width, float height,
                  RectTransform* parent = nullptr) {
        RectTransform* rect = MakeRect(name, x, y, width, height, parent);
        if constexpr (!std::is_same_v<T, Image>) rect->GetSceneObject().AddComponent<Image>();
        return rect->GetSceneObject().AddComponent<T>();
    }

    void Frame(int count = 1);
    void Down(Vector2 at, int finger = 0);
    void MoveTo(Vector2 at, int finger = 0);
    void Up(Vector2 at, int finger = 0);
    void Tap(Vector2 at, int finger = 0);
    // The centre of a rectangle on the screen.
    static Vector2 CentreOf(const RectTransform& rect);
    void TapOn(const SceneObject& object);

    // [SECTION] Resources
    void WriteResource(const std::string& relativePath, const std::vector<uint8_t>& bytes);
    // "Audio/Effects/ButtonSound03.wav", a click of the given length.
    void WriteButtonSound03(float seconds);
    // A 2 x 2 PNG of one colour at "SpritesAndTextures/SpinnerAnimation/<name>.png".
    void WriteSpinnerFrame(const std::string& name);

    std::shared_ptr<MemoryLogSink> mLog = std::make_shared<MemoryLogSink>();
    std::filesystem::path mResources;
    Engine mEngine;
    RectTransform* mCanvasRect = nullptr;
    EventSystem* mEvents = nullptr;
};

}  // namespace kelv
