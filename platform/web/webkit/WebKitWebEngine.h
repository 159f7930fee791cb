#pragma once
// The desktop app's web engine: WebKitGTK 4.1. Built only where Debian's libwebkit2gtk-4.1-dev is
// installed (the target kelv_platform_web_webkit exists then).
//
// Each view is an undecorated GTK window kept above the app's window and moved with it; the
// frame loop's pump (WebEngine::PumpOncePerFrame) runs GTK's main context without blocking, so
// every signal, and with it every event of the views, arrives on the main thread.
//
// Messages: the message scheme is registered with the engine, and a navigation to it is let run
// until its response, where WebKit tells whether the main frame or a subframe navigated; the
// response is then refused, so the page stays. A main-frame message carries the origin of the
// page the main frame shows; a subframe message carries no origin (WebKit does not say which
// frame's document sent it), so checks that need the maker's site refuse it. Loads of resources
// (an image or a fetch of the scheme) are never messages.
//
// Cookies and site data live in <data folder>/WebView (0700); the cookie jar is the cookie file
// CookieStore names, in its "cookies.txt" layout. Certificates are always verified.

#include "platform/web/WebEngine.h"

#include <functional>
#include <memory>
#include <string>

namespace kelv {

// Where the app's window is on the screen: its top-left corner and its height, in pixels.
struct WebKitHostWindow {
    int mScreenX = 0;
    int mScreenY = 0;
    int mHeight = 0;
};

struct WebKitWebEngineOptions {
    // Asked every pump; the views follow the window when it moves. Without it the window is taken
    // to be at the screen's top-left with Screen's height.
    std::function<WebKitHostWindow()> mHostWindow;
};

// The engine, or nothing with the reason when GTK finds no display or the data folder is missing.
// One per process: GTK and WebKit keep process-wide state.
std::shared_ptr<WebEngine> CreateWebKitWebEngine(const WebKitWebEngineOptions& options, std::string& whyNot);

}  // namespace kelv
