/*
 * Gives the UI tests a ready canvas, helpers that place rectangles and widgets on it, and touch
 * input that passes through the engine's normal step. A touch helper feeds one event and then runs
 * one frame, so a test can check the state between any two events. Fixtures that derive from this
 * one must call its SetUp first, because the placing helpers need the canvas it creates.
 */
#pragma once
// A canvas of 800 x 600 with an event system, and fingers to drive it frame by frame.

#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace kelv {

class UiTest : public ::testing::Test {
public:
    void SetUp() override {
        Log::AddSink(mLog);
        Canvas::SetScreenSize({800.f, 600.f});
        mCanvasRect = RectTransform::CreateObject("Canvas");
        mCanvas = mCanvasRect->GetSceneObject().AddComponent<Canvas>();
        mEvents = SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
    }
    // The sink is registered with the static log, so it has to be taken out again or it would stay
    // there for later tests.
    void TearDown() override { Log::RemoveSink(mLog); }

    // A rectangle placed by its lower-left corner and size in the parent's rectangle.
    static RectTransform* Place(RectTransform* rect, float x, float y, float width, float height) {
        // With anchors and pivot all at zero, position and size are plainly the lower-left corner
        // and the extent.
        rect->SetAnchorMin({0.f, 0.f});
        rect->SetAnchorMax({0.f, 0.f});
        rect->SetPivot({0.f, 0.f});
        rect->SetAnchoredPosition({x, y});
        rect->SetSizeDelta({width, height});
        return rect;
    }
    RectTransform* MakeRect(const std::string& name, float x, float y, float width, float height,
                            RectTransform* parent = nullptr) {
        RectTransform* rect =
            RectTransform::CreateObject(name, &(parent ? parent : mCanvasRect)->GetTransform());
        return Place(rect, x, y, width, height);
    }
    // A rectangle with an image on it, so presses land there.
    template <class T = Image>
    T* MakeWidget(const std::string& name, float x, float y, float width, float height,
                  RectTransform* parent = nullptr) {
        RectTransform* rect = MakeRect(name, x, y, width, height, parent);
        // Skipped when T is Image itself, which would otherwise be added twice.
        if constexpr (!std::is_same_v<T, Image>) rect->GetSceneObject().AddComponent<Image>();
        return rect->GetSceneObject().AddComponent<T>();
    }

    // Feed input before calling this, as the touch helpers do. The step of 0.125 is exact in
    // binary, so summed times carry no rounding.
    void Frame() {
        Input::BeginFrame();
        mEngine.Step(0.125f);
    }
    void Down(Vector2 at, int finger = 0) {
        Input::FeedTouchBegan(finger, at);
        Frame();
    }
    void MoveTo(Vector2 at, int finger = 0) {
        Input::FeedTouchMoved(finger, at);
        Frame();
    }
    void Up(Vector2 at, int finger = 0) {
        Input::FeedTouchEnded(finger, at);
        Frame();
    }
    void Tap(Vector2 at, int finger = 0) {
        Down(at, finger);
        Up(at, finger);
    }
    // Down at `from`, then `steps` moves ending at `to`, then up there.
    void Drag(Vector2 from, Vector2 to, int steps = 4) {
        Down(from);
        // From x 200 to 170 in four steps the finger visits 192.5, 185, 177.5 and 170. The cast
        // keeps i / steps from being an integer division.
        for (int i = 1; i <= steps; ++i) MoveTo(from + (to - from) * (static_cast<float>(i) / steps));
        Up(to);
    }

    Engine mEngine;
    std::shared_ptr<MemoryLogSink> mLog = std::make_shared<MemoryLogSink>();
    // These point to objects made in SetUp; the fixture does not delete them.
    RectTransform* mCanvasRect = nullptr;
    Canvas* mCanvas = nullptr;
    EventSystem* mEvents = nullptr;
};

}  // namespace kelv
