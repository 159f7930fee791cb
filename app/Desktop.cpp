/*
 * Opens the window, passes its focus and close events to the engine, and draws it. A null window
 * means a headless run, and the pump and draw functions take a reference, so the caller tests for
 * null first.
 */
#include "app/Desktop.h"

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"

namespace kelv {

std::unique_ptr<DesktopWindow> OpenDesktopWindow(const AppOptions& options) {
    if (options.headless) {
        Log::Info("Running headless (--headless)");
        return nullptr;
    }
    std::string error;
    std::unique_ptr<DesktopWindow> window = DesktopWindow::Open(DesktopWindowOptions(), error);
    if (!window) {
        Log::Warning(Format("No window could be opened, running headless: {0}", error));
        return nullptr;
    }
    Log::Info(Format("Window opened: {0} x {1} pixels, OpenGL on [{2}]", window->GetWidth(),
                     window->GetHeight(), window->GetRendererName()));
    return window;
}

void PumpDesktopWindow(DesktopWindow& window, Engine& engine) {
    const DesktopEvents events = window.PumpEvents();
    // Tested for presence and then read, so a change to unfocused is passed on too.
    if (events.focusChanged) engine.NotifyFocus(*events.focusChanged);
    // Once a quit is under way, further close events neither log nor request again.
    if (events.quitRequested && !engine.IsQuitRequested()) {
        Log::Info("Quitting: the window was closed");
        engine.RequestQuit();
    }
}

void DrawDesktopWindow(DesktopWindow& window) {
    window.Render();
    window.Present();
}

}  // namespace kelv
