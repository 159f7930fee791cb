#include "platform/desktop/DesktopWindow.h"

#include "platform/desktop/GlApi.h"
#include "platform/desktop/GlRenderBackend.h"
#include "platform/desktop/GlTextures.h"
#include "platform/desktop/GlUiRenderer.h"
#include "platform/log/Log.h"
#include "platform/render/RenderBackend.h"
#include "platform/ui/Canvas.h"

#include <algorithm>

namespace kelv {

std::unique_ptr<DesktopWindow> DesktopWindow::Open(const DesktopWindowOptions& options, std::string& error) {
    // The app handles SIGINT and SIGTERM itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    std::unique_ptr<DesktopWindow> window(new DesktopWindow());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = Format("no display: {0}", SDL_GetError());
        return nullptr;
    }
    window->mSdlStarted = true;
    // Without a display SDL falls back to drivers that draw where nobody sees it; those count as
    // no display unless asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        error = Format("no display: only SDL's [{0}] video driver is there", driver);
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    const int width = std::max(1, options.width);
    const int height = std::max(1, options.height);
    window->mWindow = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!window->mWindow) {
        error = Format("the window cannot be made: {0}", SDL_GetError());
        return nullptr;
    }
    window->mContext = SDL_GL_CreateContext(window->mWindow);
    if (!window->mContext) {
        error = Format("no OpenGL 3.3 context: {0}", SDL_GetError());
        return nullptr;
    }
    SDL_GL_MakeCurrent(window->mWindow, window->mContext);
    // The frame loop paces itself; a display that refuses to stop waiting for the vertical
    // blank (Xvfb) is harmless.
    SDL_GL_SetSwapInterval(0);
    if (const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER)))
        window->mRendererName = name;

    std::string fontError;
    window->mText = TextRasterizer::Open(options.fontPath, fontError);
    if (!window->mText) Log::Warning(Format("Texts will not be drawn: {0}", fontError));
    window->mTextures = std::make_unique<GlTextures>();
    window->mScene = GlRenderBackend::Create(*window->mTextures, error);
    if (!window->mScene) {
        error = Format("the scene shaders do not build: {0}", error);
        return nullptr;
    }
    window->mUi = GlUiRenderer::Create(*window->mTextures, window->mText.get(), error);
    if (!window->mUi) {
        error = Format("the interface shaders do not build: {0}", error);
        return nullptr;
    }
    SDL_StartTextInput();
    window->ReadSize();
    return window;
}

DesktopWindow::~DesktopWindow() {
    if (mContext) SDL_GL_MakeCurrent(mWindow, mContext);
    // GL objects go while their context is still there.
    mUi.reset();
    mScene.reset();
    mTextures.reset();
    mText.reset();
    if (mContext) SDL_GL_DeleteContext(mContext);
    if (mWindow) SDL_DestroyWindow(mWindow);
    if (mSdlStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // The rest of SDL's state (its D-Bus connection) goes once nothing else uses SDL.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
}

void DesktopWindow::ReadSize() {
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(mWindow, &windowWidth, &windowHeight);
    SDL_GL_GetDrawableSize(mWindow, &mWidth, &mHeight);
    mTranslator.SetWindowSize(windowWidth, windowHeight, mWidth, mHeight);
}

DesktopEvents DesktopWindow::PumpEvents() {
    DesktopEvents events;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        mTranslator.Translate(event, events);
        if (events.resized) ReadSize();
    }
    Canvas::SetScreenSize(Vector2(static_cast<float>(mWidth), static_cast<float>(mHeight)));
    Screen::SetSize(mWidth, mHeight);
    return events;
}

void DesktopWindow::Render() {
    SDL_GL_MakeCurrent(mWindow, mContext);
    mScene->SetWindowSize(mWidth, mHeight);
    RenderFrame(*mScene);
    mDrawList.clear();
    BuildUiDrawList(mDrawList);
    mUi->Draw(mDrawList, mWidth, mHeight);
    mDrawList.clear();  // holds textures: let the ones nobody else holds go at the sweep
    if (mText) mText->EndFrame();
    mTextures->Sweep();
}

std::shared_ptr<Texture> DesktopWindow::ReadPixels() const {
    if (!Texture::IsSizeAllowed(mWidth, mHeight)) return nullptr;
    std::vector<Color32> pixels(static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight));
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL reads from the bottom row up, the way a Texture keeps its rows.
    glReadPixels(0, 0, mWidth, mHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return Texture::FromPixels(mWidth, mHeight, std::move(pixels), "Screen");
}

void DesktopWindow::Present() { SDL_GL_SwapWindow(mWindow); }

size_t DesktopWindow::GetLastSceneDrawCalls() const { return mScene->GetLastFrameDrawCalls(); }
size_t DesktopWindow::GetLastUiDrawCalls() const { return mUi->GetLastDrawCalls(); }

}  // namespace kelv
