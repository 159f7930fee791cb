// The real window under a private X server (Xvfb, with Mesa's software OpenGL): what the scene and
// the interface draw is read back from the window's pixels. Skipped where Xvfb is not installed.

#include "platform/desktop/DesktopWindow.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/Screen.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the server
// inherits the test's environment.
extern char** environ;

// D-Bus, which SDL's video start-up opens, keeps its connection data for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus\n"; }

namespace kelv {
namespace {

// Tries the folders of PATH in order and returns the first match that may be executed. An unset
// PATH gives the same empty result as a program that is not there.
std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

// An X server of the test's own, on the first free display it finds (it tells which on a pipe).
class PrivateDisplay {
public:
    // Spawns the server, waits until it writes its display number to the pipe, then points this
    // process at that display. On failure it returns false with the reason in error.
    bool Start(std::string& error) {
        const std::string xvfb = FindOnPath("Xvfb");
        if (xvfb.empty()) {
            error = "Xvfb is not installed (Debian's xvfb)";
            return false;
        }
        // Reading happens on fds[0]. The server inherits fds[1], which plain pipe() leaves open
        // across exec, and is told its number through -displayfd.
        int fds[2];
        if (::pipe(fds) != 0) {
            error = "no pipe";
            return false;
        }
        // The screen is larger than the 320 by 240 test window. Without -noreset the server would
        // reset whenever its last client leaves, which can happen each time a test closes its
        // window.
        std::vector<std::string> args = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                         "-screen",   "0",          "640x480x24",
                                         "-nolisten", "tcp",        "-noreset"};
        // These pointers lead into the strings of args, so args must not change before the spawn.
        // The list has to end with a null pointer.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        // posix_spawn returns the error number itself. The parent's write end is closed right
        // afterwards: if it stayed open, a server that died would not show as end of file and the
        // read loop would sit out its timeout.
        const int spawned = ::posix_spawn(&mPid, xvfb.c_str(), nullptr, nullptr, argv.data(), environ);
        ::close(fds[1]);
        if (spawned != 0) {
            ::close(fds[0]);
            // After a failed spawn the pid has no defined value; -1 keeps the destructor from
            // signalling some other process.
            mPid = -1;
            error = "Xvfb does not start";
            return false;
        }
        // Read byte by byte up to the newline. The 20 second limit applies to each byte, and a
        // timeout, end of file or error ends the loop as well.
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&wait, 1, 20000) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        // The pid is kept here, so the destructor still stops a server that runs but never
        // answered.
        if (number.empty()) {
            error = "Xvfb named no display";
            return false;
        }
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::unsetenv("WAYLAND_DISPLAY");
        // The environment now leads SDL to this server through its X11 driver, even when the tests
        // are run inside a Wayland session. The variables are not restored when the display is
        // destroyed.
        return true;
    }
    // The check matters because kill() with -1 would signal every process it may reach. Waiting
    // after the signal reaps the child, so no zombie remains.
    ~PrivateDisplay() {
        if (mPid > 0) {
            ::kill(mPid, SIGTERM);
            ::waitpid(mPid, nullptr, 0);
        }
    }

private:
    pid_t mPid = -1;
};

// The GL driver and the X libraries are unloaded when a window closes, and what they still hold
// would then read as leaks: every module loaded so far stays mapped until the process ends.
void PinLoadedModules() {
    // The names are gathered first and reopened after the walk, so the loader is not called from
    // inside its own iteration.
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            // Modules without a name, such as the main program, cannot be reopened by name and are
            // passed over.
            if (info->dlpi_name && *info->dlpi_name)
                static_cast<std::vector<std::string>*>(out)->push_back(info->dlpi_name);
            // Any other value would stop the walk at this module.
            return 0;
        },
        &names);
    // RTLD_NOLOAD finds a module only if it is already mapped, and RTLD_NODELETE marks it to stay.
    // The handle is not needed, since the mark outlives it.
    for (const std::string& name : names) ::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

// One server serves the whole suite. Null means that it could not be started; the tests then skip
// and give gDisplayError as the reason.
PrivateDisplay* gDisplay = nullptr;
std::string gDisplayError;

// Each test gets its own Engine and window on the shared display, draws with Frame and samples the
// returned pixels.
class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gDisplay = new PrivateDisplay();
        if (!gDisplay->Start(gDisplayError)) {
            // Deleting also stops a server that was spawned but did not name its display.
            delete gDisplay;
            gDisplay = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete gDisplay;
        gDisplay = nullptr;
    }
    void SetUp() override {
        // The skip leaves SetUp at once and the test body is not run. TearDown still runs, with
        // mWindow null.
        if (!gDisplay) GTEST_SKIP() << gDisplayError;
        DesktopWindowOptions options;
        // The pixel positions in the tests are worked out for this size: its middle is (160, 120).
        options.width = 320;
        options.height = 240;
        std::string error;
        mWindow = DesktopWindow::Open(options, error);
        ASSERT_TRUE(mWindow) << error;
    }
    void TearDown() override {
        // Must come before the reset, because closing the window is what unloads the modules.
        PinLoadedModules();
        mWindow.reset();
    }

    // One frame as the app runs it, with the window's pixels read before they are shown.
    std::shared_ptr<Texture> Frame() {
        // Events are pumped first so that input from the window is queued when BeginFrame makes it
        // visible to the step. The scene is then advanced by an eighth of a second before it is
        // drawn.
        mWindow->PumpEvents();
        Input::BeginFrame();
        mEngine.Step(0.125f);
        mWindow->Render();
        // Read before Present, because the contents of a back buffer are undefined once it has
        // been swapped.
        auto pixels = mWindow->ReadPixels();
        mWindow->Present();
        return pixels;
    }
    // Puts the rectangle's lower-left corner at (x, y) in its parent, in pixels. It returns the
    // same rectangle, so calls can be chained to add a component.
    static RectTransform* Place(RectTransform* rect, float x, float y, float width, float height) {
        rect->SetAnchorMin({0.f, 0.f});
        rect->SetAnchorMax({0.f, 0.f});
        rect->SetPivot({0.f, 0.f});
        rect->SetAnchoredPosition({x, y});
        rect->SetSizeDelta({width, height});
        return rect;
    }
    // The camera is left where it is created; the tests put their objects in front of it, at
    // positive z.
    Camera* MakeCamera(const Color& background) {
        auto* camera = SceneObject::Create("Main Camera")->AddComponent<Camera>();
        camera->SetMainCamera(true);
        camera->SetClearFlags(CameraClearFlags::SolidColor);
        camera->SetBackgroundColor(background);
        return camera;
    }
    RectTransform* MakeCanvas() {
        RectTransform* canvas = RectTransform::CreateObject("Canvas");
        canvas->GetSceneObject().AddComponent<Canvas>();
        return canvas;
    }
    // Compares red, green and blue one by one and ignores alpha. The tolerance absorbs rounding
    // and blending in the driver.
    static bool Near(Color32 a, Color32 b, int tolerance = 8) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance;
    }

    Engine mEngine;
    std::unique_ptr<DesktopWindow> mWindow;
};

::testing::AssertionResult IsColor(Color32 actual, Color32 expected) {
    // The same test as Near with its default tolerance, but a failure tells both colours.
    if (std::abs(actual.r - expected.r) <= 8 && std::abs(actual.g - expected.g) <= 8 &&
        std::abs(actual.b - expected.b) <= 8) {
        return ::testing::AssertionSuccess();
    }
    // The casts make the channels print as numbers; 8-bit values would be streamed as characters.
    return ::testing::AssertionFailure()
           << "pixel (" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b) << ") is not ("
           << int(expected.r) << ", " << int(expected.g) << ", " << int(expected.b) << ")";
}

// Runs without Xvfb: with no display to be had the window says so instead of opening.
TEST(WindowWithoutDisplayTest, NoDisplayMeansNoWindowAndAReason) {
    // Holds only the variables that were set, so those that were unset stay unset after the
    // restore.
    std::vector<std::pair<std::string, std::string>> saved;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
        ::unsetenv(name);
    }
    std::string error;
    EXPECT_EQ(DesktopWindow::Open(DesktopWindowOptions(), error), nullptr);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix and
    // leaves the rest of the message free.
    EXPECT_EQ(error.rfind("no display", 0), 0u) << error;
    // The environment belongs to the whole process, so tests that run later need it back.
    for (const auto& [name, value] : saved) ::setenv(name.c_str(), value.c_str(), 1);
}

TEST_F(WindowTest, TheSceneDrawsFromItsCameraAndTheInterfaceDrawsOnTop) {
    MakeCamera(Colors::Blue);
    SceneObject* cube = Primitives::CreateObject(PrimitiveType::Cube);
    cube->GetTransform().SetPosition({0.f, 0.f, 5.f});
    // Unlit keeps the red exact, so the sample does not depend on the light.
    auto red = Material::Create("Red", ShaderKind::Unlit);
    red->SetColor(Colors::Red);
    cube->GetComponent<MeshRenderer>()->SetSharedMaterial(red);

    // The square will cover x 150 to 170 and y 110 to 130, around the window's middle. The sample
    // at x 145 is therefore just left of it and still on the cube.
    RectTransform* canvas = MakeCanvas();
    // A green square over the cube's middle, and a label in the top-left corner.
    Place(RectTransform::CreateObject("Square", &canvas->GetTransform()), 150.f, 110.f, 20.f, 20.f)
        ->GetSceneObject()
        .AddComponent<Image>()
        ->SetColor(Colors::Green);
    // Rows count from the bottom, so y 200 to 240 is the top strip; the counting loop below scans
    // exactly this rectangle.
    auto* label =
        Place(RectTransform::CreateObject("Label", &canvas->GetTransform()), 0.f, 200.f, 160.f, 40.f)
            ->GetSceneObject()
            .AddComponent<Text>();
    label->SetText("KELV");
    label->SetFontSize(32.f);

    const auto pixels = Frame();
    ASSERT_TRUE(pixels);
    ASSERT_EQ(pixels->GetWidth(), 320);
    ASSERT_EQ(pixels->GetHeight(), 240);
    EXPECT_TRUE(IsColor(pixels->GetPixel(5, 5), Color32(0, 0, 255)));      // background
    EXPECT_TRUE(IsColor(pixels->GetPixel(145, 120), Color32(255, 0, 0)));  // the cube beside the square
    EXPECT_TRUE(IsColor(pixels->GetPixel(160, 120), Color32(0, 255, 0)));  // the square over the cube
    // Glyph shapes depend on the font, so near-white pixels are counted instead of sampled. More
    // than 50 of the 160 * 40 = 6400 must match, with a wider tolerance for smoothed edges.
    int white = 0;
    for (int y = 200; y < 240; ++y)
        for (int x = 0; x < 160; ++x)
            white += Near(pixels->GetPixel(x, y), Color32(255, 255, 255), 16) ? 1 : 0;
    EXPECT_GT(white, 50) << "the label's glyphs";
    EXPECT_TRUE(mWindow->HasFont());
    // The one call is the cube; the square and the label belong to the interface and are not
    // counted.
    EXPECT_EQ(mWindow->GetLastSceneDrawCalls(), 1u);
}

TEST_F(WindowTest, StandardSurfacesAreShadedByTheLightAndUnlitOnesAreNot) {
    MakeCamera(Colors::Black);
    // A white cube turned 45 degrees shows two faces; the light falls on them differently.
    SceneObject* cube = Primitives::CreateObject(PrimitiveType::Cube);
    cube->GetTransform().SetPosition({0.f, 0.f, 4.f});
    cube->GetTransform().SetEulerAngles({0.f, 45.f, 0.f});
    const auto lit = Frame();
    // The edge between the two faces stands at the middle column, x 160, so samples 10 pixels to
    // either side fall on different faces.
    const int left = lit->GetPixel(150, 120).r;
    const int right = lit->GetPixel(170, 120).r;
    // Both faces must be visibly lit as well as different; a difference alone would also pass with
    // one face black.
    EXPECT_GT(std::min(left, right), 60);
    EXPECT_GT(std::abs(left - right), 20);

    // The material is given no colour, so this also relies on a new one being white.
    cube->GetComponent<MeshRenderer>()->SetSharedMaterial(Material::Create("Flat", ShaderKind::Unlit));
    const auto flat = Frame();
    EXPECT_TRUE(IsColor(flat->GetPixel(150, 120), Color32(255, 255, 255)));
    EXPECT_TRUE(IsColor(flat->GetPixel(170, 120), Color32(255, 255, 255)));
}

TEST_F(WindowTest, APictureThatChangesIsUploadedAgain) {
    RectTransform* canvas = MakeCanvas();
    auto texture = Texture::Create(4, 4);
    // The 4 by 4 picture is stretched over the whole window, so each texel covers 80 by 60 pixels
    // and samples can stay well away from blended borders. No camera is made: the canvas draws
    // without one.
    texture->Fill(Color32(255, 0, 0));
    auto* image =
        Place(RectTransform::CreateObject("Picture", &canvas->GetTransform()), 0.f, 0.f, 320.f, 240.f)
            ->GetSceneObject()
            .AddComponent<Image>();
    image->SetSprite(Sprite::Create(texture, Rect(0.f, 0.f, 4.f, 4.f), {0.5f, 0.5f}, 100.f));
    EXPECT_TRUE(IsColor(Frame()->GetPixel(100, 100), Color32(255, 0, 0)));
    // The sprite and the texture object stay the same and only the contents change, so the window
    // has to notice the change by itself.
    texture->Fill(Color32(0, 255, 0));
    EXPECT_TRUE(IsColor(Frame()->GetPixel(100, 100), Color32(0, 255, 0)));
    // Only its bottom half changes: row 0 is the bottom of the picture and of the window.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y) texture->SetPixel(x, y, Color32(255, 255, 0));
    const auto pixels = Frame();
    // Rows 0 and 1 fill window y 0 to 120. The sample at y 20 is in the changed half, the one at y
    // 220 in the top row, which must keep its green.
    EXPECT_TRUE(IsColor(pixels->GetPixel(160, 20), Color32(255, 255, 0)));
    EXPECT_TRUE(IsColor(pixels->GetPixel(160, 220), Color32(0, 255, 0)));
}

TEST_F(WindowTest, LinesAndSpritesAreBakedAndDrawnInTheWorld) {
    MakeCamera(Colors::Black);
    auto* line = SceneObject::Create("Route")->AddComponent<LineRenderer>();
    const Vector3 points[] = {{-5.f, 0.f, 5.f}, {5.f, 0.f, 5.f}};
    line->SetPositions(points);
    line->SetStartWidth(0.5f);
    line->SetEndWidth(0.5f);
    // Both ends have one colour, so the sample in the middle does not depend on how colours blend
    // along the line.
    line->SetStartColor(Colors::Yellow);
    line->SetEndColor(Colors::Yellow);
    line->SetSharedMaterial(Material::Create("Route", ShaderKind::Line));
    // A sprite one unit square, its centre 1.5 units above the line.
    auto texture = Texture::Create(4, 4);
    texture->Fill(Color32(255, 0, 0));
    auto* marker = SceneObject::Create("Marker")->AddComponent<SpriteRenderer>();
    // Four texels at 4 pixels per unit give the side of one unit.
    marker->SetSprite(Sprite::Create(texture, Rect(0.f, 0.f, 4.f, 4.f), {0.5f, 0.5f}, 4.f));
    marker->GetTransform().SetPosition({0.f, 1.5f, 5.f});

    const auto pixels = Frame();
    // The line crosses the middle of the view. The sprite spans 1 to 2 units above it: row 182
    // falls inside, row 215 above its top edge, and row 20 is below the line.
    EXPECT_TRUE(IsColor(pixels->GetPixel(160, 120), Color32::FromColor(Colors::Yellow)));
    EXPECT_TRUE(IsColor(pixels->GetPixel(160, 20), Color32(0, 0, 0)));
    EXPECT_TRUE(IsColor(pixels->GetPixel(160, 182), Color32(255, 0, 0)));
    EXPECT_TRUE(IsColor(pixels->GetPixel(160, 215), Color32(0, 0, 0)));
    // One call for the line and one for the sprite.
    EXPECT_EQ(mWindow->GetLastSceneDrawCalls(), 2u);
}

TEST_F(WindowTest, TheWindowsSizeReachesCanvasesAndCamerasAndClosingAsksToQuit) {
    // No frame is run here: after pumping events alone, the canvas and the screen must both know
    // the size.
    mWindow->PumpEvents();
    EXPECT_EQ(Canvas::GetScreenSize(), Vector2(320.f, 240.f));
    EXPECT_EQ(Screen::GetWidth(), 320);
    EXPECT_EQ(Screen::GetHeight(), 240);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // SDL returns 1 when the event was queued; 0 would mean that a filter dropped it.
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_TRUE(mWindow->PumpEvents().quitRequested);
    // The request belongs to the pump that met it, so a caller has to act on it then; the next
    // pump no longer reports it.
    EXPECT_FALSE(mWindow->PumpEvents().quitRequested);
}

}  // namespace
}  // namespace kelv
