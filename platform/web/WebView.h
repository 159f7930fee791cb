#pragma once
// A native web view laid over the app's window, as a component of a scene object. The view draws
// above everything the app renders; screens that open an overlay over it hide it, or show a
// snapshot in its place.
//
// Life cycle: WebView::AddTo makes the component and its native view at once. DestroyNow removes
// the native view at once (off the screen, no event after it) and then destroys the component the
// usual deferred way; the component's own destruction does the same if DestroyNow was not called.
// While the object is inactive the native view is hidden.
//
// Events reach the handlers on the main thread, from the component's Update (early in the frame,
// see ExecutionOrder), in the order the engine reported them. A handler may call anything here,
// DestroyNow included; events still waiting then are dropped.
//
// Page-to-app messages: every navigation of any frame to the message scheme (WebMessage.h) is
// cancelled; a well-formed one reaches OnMessage with the sending frame's origin and main-frame
// flag, a malformed one is dropped with a warning. Addresses never reach the log.

#include "platform/scene/SceneObject.h"
#include "platform/web/WebEngine.h"
#include "platform/web/WebMessage.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kelv {

class WebView final : public Component, private WebViewBackendListener {
public:
    static constexpr float kFadeSeconds = 0.4f;
    // Bundled pages live in this folder of the resources folder.
    static constexpr const char* kLocalPageFolder = "WebPages";
    static constexpr size_t kMaxUserAgentBytes = 1024;

    // [SECTION] Construction

    // Adds a web view to the object, with a native view of the current engine (WebEngine::Current).
    // nullptr when the object takes no component or the engine makes no view.
    static WebView* AddTo(SceneObject& object);
    // Public for AddComponent; use AddTo.
    WebView() = default;
    ~WebView() override;

    // Removes the native view now and destroys the component at the end of the frame. Everything
    // below is a no-op afterwards, and no handler is called again.
    void DestroyNow();
    // True from AddTo until DestroyNow or destruction.
    bool HasNativeView() const { return mBackend != nullptr; }

    // [SECTION] Page-to-app message scheme (process-wide)

    // The scheme views made from now on intercept; false, and nothing changes, for a scheme
    // IsUsableMessageScheme refuses. The app sets it from its settings at start.
    static bool SetMessageScheme(std::string_view scheme);
    static std::string GetMessageScheme();

    // [SECTION] Place and visibility

    // Pixels, origin at the window's bottom left (WebViewFrame). Negative sizes count as 0.
    void SetFrame(const WebViewFrame& frame);
    const WebViewFrame& GetFrame() const { return mFrame; }
    // Fades in or out over kFadeSeconds of unscaled time, from the current opacity; the native view
    // leaves the screen once faded out. Views start hidden.
    void Show();
    void Hide();
    bool IsShown() const { return mShown; }
    float GetOpacity() const { return mOpacity; }

    // [SECTION] Loading

    // Loads an http or https address (IsWebAddress); false, and nothing happens, for anything else.
    bool LoadUrl(std::string_view address);
    // Loads a bundled page by file name ("CoachesPage.html") from kLocalPageFolder of the resources
    // folder; false for a name that is not a plain file name or a page that does not exist.
    bool LoadLocalPage(std::string_view fileName);
    // The address of the page shown (the last the main frame committed); empty before any.
    std::string GetUrl() const;

    // [SECTION] Settings, before the first load

    // The engine's own user agent.
    std::string GetDefaultUserAgent() const;
    // The user agent sent from now on. False, and nothing changes, after the first load (the first
    // requests went out with the old one) or for a text with control characters or over
    // kMaxUserAgentBytes.
    bool SetUserAgent(std::string_view userAgent);
    std::string GetUserAgent() const;
    void SetAllowsAutoplayWithoutUserGesture(bool allow);
    void SetAllowsInlineMediaPlayback(bool allow);

    // [SECTION] Snapshot

    // A picture of the page (RGBA, row 0 at the bottom) handed to `done` from a later Update, or
    // nothing when the engine could not make one. Never called once the view is destroyed. False,
    // and `done` is dropped, when there is no native view.
    bool RequestSnapshot(WebSnapshotCallback done);

    // [SECTION] Events (one handler each; set them before loading)

    std::function<void()> OnPageStarted;
    // The main resource's HTTP status (200 is a page ready to show; 0 for a bundled page).
    std::function<void(int httpStatus)> OnPageFinished;
    std::function<void(int code, const std::string& message)> OnPageError;
    std::function<void(const WebMessage& message)> OnMessage;

    // Before the app's components, so handlers have this frame's events when their own Update runs.
    int ExecutionOrder() const override { return -1000; }

protected:
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Started {};
    struct Finished {
        int status;
    };
    struct Failed {
        int code;
        std::string message;
    };
    struct Snapshot {
        std::shared_ptr<Texture> image;
        WebSnapshotCallback done;
    };
    using Event = std::variant<Started, Finished, Failed, WebMessage, Snapshot>;

    void OnBackendPageStarted() override;
    void OnBackendPageFinished(int httpStatus) override;
    void OnBackendPageError(int code, const std::string& message) override;
    bool OnBackendNavigation(const WebNavigationRequest& request) override;

    void ReleaseNativeView();
    void Deliver(Event& event);
    void ApplyVisibility();
    bool LoadChecked(const std::string& address);

    std::shared_ptr<WebEngine> mEngine;
    std::unique_ptr<WebViewBackend> mBackend;
    std::shared_ptr<bool> mAlive;  // read by snapshot callbacks that outlive the view
    std::string mMessageScheme;
    std::vector<Event> mEvents;
    WebViewFrame mFrame;
    std::string mUserAgent;  // empty: the engine's own
    bool mLoadedOnce = false;
    bool mShown = false;
    bool mNativeVisible = false;
    float mOpacity = 0.f;
};

}  // namespace kelv
