#pragma once
// The frame loop's side of the desktop window: opening it unless the run is headless, and turning
// what the window reports (a close, focus) into the engine's quit request and notifications.

#include "app/CommandLine.h"
#include "platform/desktop/DesktopWindow.h"

#include <memory>

namespace kelv {

class Engine;

// The window, or nothing: with --headless (logged as a headless run), or when no window opens
// (logged with the reason, and the run goes on headless).
std::unique_ptr<DesktopWindow> OpenDesktopWindow(const AppOptions& options);

// Takes the window's events before the frame's input is read (Input::BeginFrame).
void PumpDesktopWindow(DesktopWindow& window, Engine& engine);

// Draws the frame the engine has just stepped, and shows it.
void DrawDesktopWindow(DesktopWindow& window);

}  // namespace kelv
