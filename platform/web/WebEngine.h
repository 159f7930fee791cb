#pragma once
// What a browser engine offers the web view: native views, one cookie jar for all of them, and a
// pump the frame loop turns. Only WebView, CookieStore and the engines themselves talk to these
// interfaces; app code uses WebView and CookieStore.
//
// Threads: everything here runs on the main thread. A back end reports to its listener only from
// inside WebEngine::Pump or from inside a call the view made into it, never from another thread.
//
// Engines: the null engine (headless runs: views show nothing and report nothing, cookies go to
// the cookie file), the scripted fake (tests, FakeWebEngine.h) and WebKitGTK (the desktop app,
// platform/web/webkit/, built when the library is found).

#include "platform/render/Texture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelv {

// [SECTION] Types

// A view's place in the app's window, in whole pixels, with the origin at the bottom left of the
// window and y growing upwards: the convention of Screen, of camera rectangles and of screen
// captures, so a frame can be handed to a capture of the same area unchanged. Engines whose
// toolkit counts from the top convert with ToTopDown.
struct WebViewFrame {
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;

    // The same rectangle with the origin at the window's top left and y growing downwards.
    WebViewFrame ToTopDown(int windowHeight) const {
        return {mX, windowHeight - (mY + mHeight), mWidth, mHeight};
    }
    bool operator==(const WebViewFrame&) const = default;
};

// A navigation a page asks for, before the engine follows it.
struct WebNavigationRequest {
    std::string mAddress;
    // The origin of the frame whose document asked (WebOriginOf of its address; empty when unknown
    // or not http/https) and whether that frame is the top frame.
    std::string mSenderOrigin;
    bool mFromMainFrame = false;
};

// One cookie of the jar. Hosts are lower case; the store only makes host-only cookies for "/".
struct WebCookie {
    std::string mHost;
    std::string mName;
    std::string mValue;
    std::string mPath = "/";
    bool mIncludeSubdomains = false;
    bool mSecure = false;
    bool mHttpOnly = false;
    int64_t mExpires = 0;  // seconds since 1970; 0 for a cookie with no expiry

    bool operator==(const WebCookie&) const = default;
};

using WebSnapshotCallback = std::function<void(std::shared_ptr<Texture> image)>;

// [SECTION] Back end of one view

class WebViewBackendListener {
public:
    virtual ~WebViewBackendListener() = default;
    // The main frame started loading a page.
    virtual void OnBackendPageStarted() = 0;
    // The main frame's page finished; httpStatus is the main resource's status (0 when it came
    // from no HTTP server, as a local page).
    virtual void OnBackendPageFinished(int httpStatus) = 0;
    // The main frame's page failed without a response: the engine's error code and message.
    virtual void OnBackendPageError(int code, const std::string& message) = 0;
    // Asked for every navigation of every frame before it happens; false cancels it.
    virtual bool OnBackendNavigation(const WebNavigationRequest& request) = 0;
};

class WebViewBackend {
public:
    // Destroys the native view at once: it leaves the screen, and its listener hears nothing more.
    virtual ~WebViewBackend() = default;

    // The scheme of page-to-app messages, once, before the first load. Engines that must register
    // a scheme to see its navigations do so here; the view still decides every navigation.
    virtual void SetMessageScheme(const std::string& scheme) {}

    // The engine's own user agent for this view, before any change.
    virtual std::string GetDefaultUserAgent() const = 0;
    virtual void SetUserAgent(const std::string& userAgent) = 0;
    virtual void SetAllowsAutoplayWithoutUserGesture(bool allow) = 0;
    virtual void SetAllowsInlineMediaPlayback(bool allow) = 0;
    virtual void SetFrame(const WebViewFrame& frame) = 0;
    // Shown at all, and how opaque (0..1) while shown: the view fades through these.
    virtual void SetVisible(bool visible) = 0;
    virtual void SetOpacity(float opacity) = 0;
    // An address the view already checked: http, https, or file for a bundled page.
    virtual void Load(const std::string& address) = 0;
    // The address of the page the main frame shows (the last one committed); empty before any.
    virtual std::string GetAddress() const = 0;
    // A picture of the view's content (RGBA, row 0 at the bottom), or nothing when none can be
    // made. Called once, from a later Pump, and never after the back end is destroyed.
    virtual void RequestSnapshot(WebSnapshotCallback done) = 0;
};

// [SECTION] Engine

class WebEngine {
public:
    virtual ~WebEngine() = default;

    virtual std::string GetName() const = 0;
    // A new native view reporting to `listener`, which outlives it; nothing when the engine cannot
    // make one.
    virtual std::unique_ptr<WebViewBackend> CreateView(WebViewBackendListener& listener) = 0;
    // Lets the engine do its work and report events. Cheap; never blocks.
    virtual void Pump() = 0;

    // The jar every view of the engine reads, kept in the file CookieStore names. False, with the
    // reason in the log, when the change could not be made.
    virtual bool ClearCookies() = 0;
    virtual bool SetCookie(const WebCookie& cookie) = 0;

    // Pumps at most once per frame of one scene engine, however many callers ask: the frame loop
    // and every live view ask each frame, and a scripted fake must advance once.
    void PumpOncePerFrame(uint64_t sceneEngineGeneration, uint64_t frame);

    // The process's engine: the one installed last, else a null engine made on first use.
    static std::shared_ptr<WebEngine> Current();
    // Installs an engine for views made from now on (views already made keep theirs); nothing
    // returns to the null engine.
    static void Install(std::shared_ptr<WebEngine> engine);

private:
    uint64_t mPumpedGeneration = 0;
    uint64_t mPumpedFrame = 0;
    bool mPumpedOnce = false;
};

// An engine that shows and reports nothing (headless runs); loads are remembered as the current
// address, snapshots answer nothing, cookies go to the cookie file.
std::shared_ptr<WebEngine> CreateNullWebEngine();

}  // namespace kelv
