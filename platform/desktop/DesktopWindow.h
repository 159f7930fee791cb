#pragma once
// DesktopWindow: the app's window on a desktop. An SDL2 window with an OpenGL 3.3 core context, the
// event pump that feeds platform/input, and the frame's drawing: every camera through the GL render
// back end, then the 2D interface on top.
//
// One frame, on the main thread:
//   PumpEvents (before Input::BeginFrame) -> Engine::Step -> Render -> [ReadPixels] -> Present.
// The window's drawable size is the screen size of the canvases (Canvas) and the cameras
// (Screen); PumpEvents sets both every frame, so an engine made after the window opened sees it
// too.

#include "platform/desktop/SdlEventTranslator.h"
#include "platform/desktop/TextRasterizer.h"
#include "platform/desktop/UiDrawList.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture.h"

#include <SDL.h>
#include <memory>
#include <string>
#include <vector>

namespace kelv {

class GlRenderBackend;
class GlTextures;
class GlUiRenderer;
class RenderBackend;

struct DesktopWindowOptions {
    std::string title = "KELV Sports";
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    // Texts are drawn with this font; when it cannot be opened they are not drawn (one warning).
    std::string fontPath = TextRasterizer::DefaultFontPath();
};

class DesktopWindow {
public:
    // Opens the window. Nothing (and `error` says why, for the log) when there is no display or no
    // OpenGL 3.3 context to be had; everything opened so far is closed again then.
    static std::unique_ptr<DesktopWindow> Open(const DesktopWindowOptions& options, std::string& error);
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Takes every waiting event: input goes to Input, the rest is answered here.
    DesktopEvents PumpEvents();

    // Draws the frame into the back buffer.
    void Render();
    // The back buffer as it is now (after Render, before Present), row 0 at the bottom; nothing
    // for a minimised window.
    std::shared_ptr<Texture> ReadPixels() const;
    // Shows what Render drew.
    void Present();

    // The drawable size in pixels.
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    // The GL driver's own name for itself, for the log.
    const std::string& GetRendererName() const { return mRendererName; }
    // What the last Render drew: the cameras' draw calls and the interface's.
    size_t GetLastSceneDrawCalls() const;
    size_t GetLastUiDrawCalls() const;
    bool HasFont() const { return mText != nullptr; }

private:
    DesktopWindow() = default;
    void ReadSize();

    SDL_Window* mWindow = nullptr;
    SDL_GLContext mContext = nullptr;
    bool mSdlStarted = false;
    std::unique_ptr<TextRasterizer> mText;
    std::unique_ptr<GlTextures> mTextures;
    std::unique_ptr<GlRenderBackend> mScene;
    std::unique_ptr<GlUiRenderer> mUi;
    SdlEventTranslator mTranslator;
    std::vector<UiDrawCommand> mDrawList;
    std::string mRendererName;
    int mWidth = 0;
    int mHeight = 0;
};

}  // namespace kelv
