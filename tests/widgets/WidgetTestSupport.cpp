/*
 * Builds and clears away the scene, input state and resources folder around each widget test, and
 * supplies the helpers that turn finger actions into engine frames. SetUp must come first, since
 * MakeRect falls back to its canvas and WriteResource writes into its temporary folder. The finger
 * helpers queue an event and then run one frame, so each call also moves time on by 0.125 s.
 */
#include "WidgetTestSupport.h"

#include "platform/audio/AudioClipGenerator.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Texture.h"
#include "platform/storage/Files.h"

#include <stdlib.h>

namespace kelv {

namespace fs = std::filesystem;

void WidgetTest::SetUp() {
    Log::AddSink(mLog);
    std::string pattern = (fs::temp_directory_path() / "kelv-widgets-XXXXXX").string();
    // mkdtemp overwrites the trailing X characters in place, so it needs the writable buffer, and
    // pattern holds the real folder name only after the call. A failure ends SetUp here, and the
    // test body is then not run.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    mResources = pattern;
    storage::DataFolders::SetResourcesPath(mResources.string());
    Input::Reset();
    Canvas::SetScreenSize({800.f, 600.f});
    mCanvasRect = RectTransform::CreateObject("Canvas");
    mCanvasRect->GetSceneObject().AddComponent<Canvas>();
    mEvents = SceneObject::Create("EventSystem")->AddComponent<EventSystem>();
}

void WidgetTest::TearDown() {
    Log::RemoveSink(mLog);
    Input::Reset();
    storage::DataFolders::Reset();
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    fs::remove_all(mResources, ignored);
}

RectTransform* WidgetTest::MakeRect(const std::string& name, float x, float y, float width, float height,
                                    RectTransform* parent) {
    RectTransform* rect = RectTransform::CreateObject(name, &(parent ? parent : mCanvasRect)->GetTransform());
    // With both anchors and the pivot at the lower-left corner, the anchored position is the
    // offset from the parent's corner and the size delta is the size itself.
    rect->SetAnchorMin({0.f, 0.f});
    rect->SetAnchorMax({0.f, 0.f});
    rect->SetPivot({0.f, 0.f});
    rect->SetAnchoredPosition({x, y});
    rect->SetSizeDelta({width, height});
    return rect;
}

SceneObject* WidgetTest::MakeObject(const std::string& name, SceneObject* parent) {
    return SceneObject::Create(name, parent ? &parent->GetTransform() : nullptr);
}

void WidgetTest::Frame(int count) {
    for (int i = 0; i < count; ++i) {
        // Events are fed before this call; the order of BeginFrame and then Step lets the engine
        // step see them.
        Input::BeginFrame();
        mEngine.Step(kStep);
    }
}

void WidgetTest::Down(Vector2 at, int finger) {
    Input::FeedTouchBegan(finger, at);
    Frame();
}

void WidgetTest::MoveTo(Vector2 at, int finger) {
    Input::FeedTouchMoved(finger, at);
    Frame();
}

void WidgetTest::Up(Vector2 at, int finger) {
    Input::FeedTouchEnded(finger, at);
    Frame();
}

// Press and release fall in separate frames, so a tap takes 0.25 s.
void WidgetTest::Tap(Vector2 at, int finger) {
    Down(at, finger);
    Up(at, finger);
}

Vector2 WidgetTest::CentreOf(const RectTransform& rect) {
    const Rect r = rect.GetScreenRect();
    // For a rectangle at (0, 0) measuring 100 by 100 this gives (50, 50).
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

void WidgetTest::TapOn(const SceneObject& object) {
    const RectTransform* rect = RectTransform::Of(object);
    // A fatal assertion leaves only this helper; the calling test carries on without the tap.
    ASSERT_NE(rect, nullptr) << object.GetName();
    Tap(CentreOf(*rect));
}

void WidgetTest::WriteResource(const std::string& relativePath, const std::vector<uint8_t>& bytes) {
    const fs::path path = mResources / relativePath;
    // The subfolders do not exist in the fresh temporary folder, so they are created before the
    // write.
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(storage::Files::WriteAtomic(path.string(), bytes, 0644).ok) << relativePath;
}

void WidgetTest::WriteButtonSound03(float seconds) {
    WriteResource("Audio/Effects/ButtonSound03.wav",
                  AudioClipGenerator::Click("ButtonSound03", 2000.f, seconds)->EncodeWav());
}

void WidgetTest::WriteSpinnerFrame(const std::string& name) {
    auto texture = Texture::Create(2, 2, name);
    ASSERT_NE(texture, nullptr);
    texture->Fill(Color32::FromColor(Colors::Red));
    std::vector<uint8_t> png;
    // Encoding is checked before writing, so a failure leaves no file behind.
    ASSERT_TRUE(EncodePng(*texture, png));
    WriteResource("SpritesAndTextures/SpinnerAnimation/" + name + ".png", png);
}

}  // namespace kelv
