/*
 * Shows web pages in borderless GTK windows laid over the app's window, and reports their
 * navigations, starts, finishes and errors to a listener. `CreateWebKitWebEngine` sets up the
 * folders, the data manager and the context, then hands them to the engine, which creates the
 * views. Control comes back through `Pump`: it dispatches GTK's main context, where signals and
 * asynchronous replies arrive, then moves the views after the host window. Cookie changes form one
 * queue in the engine, and a view's load is held until that queue has drained. Views keep a
 * reference to the engine and use it in their destructor, so they must go before it does.
 */
#include "platform/web/webkit/WebKitWebEngine.h"

#include "platform/log/Log.h"
#include "platform/render/Screen.h"
#include "platform/storage/DataFolders.h"
#include "platform/storage/Files.h"
#include "platform/web/CookieStore.h"
#include "platform/web/WebAddress.h"
#include "platform/web/WebMessage.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <set>
#include <vector>
#include <webkit2/webkit2.h>

namespace kelv {

namespace {

// A pump never spends more than this many dispatches of GTK's main context in one frame.
constexpr int kMaxDispatchesPerPump = 200;

class WebKitEngine;
// The engine that asynchronous replies may still reach; cleared when it goes.
WebKitEngine* gLiveEngine = nullptr;

// Snapshot requests outlive nothing: the view cancels them when it goes, and `alive` is checked
// before the result is handed on.
struct SnapshotJob {
    // Weak, so a pending job does not prolong the flag's life. An expired pointer and a stored
    // false both mean that the view has gone.
    std::weak_ptr<bool> alive;
    WebSnapshotCallback done;
};

// Copies a cairo surface into a texture with straight alpha and bottom-up rows. The result is null
// for a null surface, a failed mapping, a format other than ARGB32 or a size that Texture refuses.
// The surface stays the caller's to destroy.
std::shared_ptr<Texture> TextureFromSurface(cairo_surface_t* surface) {
    if (surface == nullptr) return nullptr;
    cairo_surface_t* image = cairo_surface_map_to_image(surface, nullptr);
    if (image == nullptr || cairo_surface_status(image) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_format(image) != CAIRO_FORMAT_ARGB32) {
        if (image) cairo_surface_unmap_image(surface, image);
        return nullptr;
    }
    // Drawing that cairo still holds back must reach memory before the pixels are read directly.
    cairo_surface_flush(image);
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    // The stride is in bytes and can be larger than width * 4, so rows are found by byte offset
    // and only then read as 32-bit pixels.
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    std::shared_ptr<Texture> texture;
    if (data != nullptr && Texture::IsSizeAllowed(width, height)) {
        std::vector<Color32> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y) {
            // Cairo's rows run from the top; ours from the bottom.
            const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
            // With a height of 3, source row 0 goes to output row 2 and source row 2 to output row
            // 0.
            Color32* out = pixels.data() + static_cast<size_t>(height - 1 - y) * width;
            for (int x = 0; x < width; ++x) {
                const uint32_t argb = row[x];  // premultiplied, native order
                const uint32_t a = argb >> 24;
                // Divides the alpha back out, rounding to nearest: c = 64 with a = 128 gives (64 *
                // 255 + 64) / 128 = 128. Zero alpha returns 0 to avoid dividing by zero, and the
                // cap at 255 keeps a channel larger than its alpha from wrapping in the cast.
                auto unpremultiply = [a](uint32_t c) -> uint8_t {
                    return a == 0 ? 0 : static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
                };
                out[x] = Color32(unpremultiply((argb >> 16) & 0xFF), unpremultiply((argb >> 8) & 0xFF),
                                 unpremultiply(argb & 0xFF), static_cast<uint8_t>(a));
            }
        }
        texture = Texture::FromPixels(width, height, std::move(pixels), "WebViewSnapshot");
    }
    // Each successful mapping is undone here, also when no texture was made. The pixels were
    // copied, so the texture does not depend on the mapping.
    cairo_surface_unmap_image(surface, image);
    return texture;
}

// ---------------------------------------------------------------------------------------------
// One view

class WebKitView final : public WebViewBackend {
public:
    WebKitView(WebKitEngine& engine, WebKitWebContext* context, WebViewBackendListener& listener);
    ~WebKitView() override;

    void SetMessageScheme(const std::string& scheme) override;
    std::string GetDefaultUserAgent() const override { return mDefaultUserAgent; }
    void SetUserAgent(const std::string& userAgent) override {
        webkit_settings_set_user_agent(webkit_web_view_get_settings(mView), userAgent.c_str());
    }
    void SetAllowsAutoplayWithoutUserGesture(bool allow) override {
        // WebKit's setting asks the opposite question, hence the negation.
        webkit_settings_set_media_playback_requires_user_gesture(webkit_web_view_get_settings(mView), !allow);
    }
    void SetAllowsInlineMediaPlayback(bool allow) override {
        webkit_settings_set_media_playback_allows_inline(webkit_web_view_get_settings(mView), allow);
    }
    void SetFrame(const WebViewFrame& frame) override {
        mFrame = frame;
        // Forced, because `Place` by itself notices only a change of the host window, not one of
        // the frame.
        Place(true);
    }
    void SetVisible(bool visible) override {
        mVisible = visible;
        Place(true);
    }
    void SetOpacity(float opacity) override {
        gtk_widget_set_opacity(mWindow, std::clamp(opacity, 0.f, 1.f));
    }
    void Load(const std::string& address) override;
    // The last address that was committed, not one still loading; empty until the first commit. A
    // refused message never commits, so it leaves this unchanged.
    std::string GetAddress() const override { return mCommitted; }
    void RequestSnapshot(WebSnapshotCallback done) override;

    // Follows the app's window; `force` places the window even when nothing seems to have moved.
    void Place(bool force);
    // The engine's cookie changes are done: a load held back for them goes now.
    void LoadWaiting() {
        if (mWaitingLoad.empty()) return;
        const std::string address = std::move(mWaitingLoad);
        // A moved-from string has an unspecified value, so it is cleared explicitly; otherwise the
        // next drain of the queue might load it again.
        mWaitingLoad.clear();
        webkit_web_view_load_uri(mView, address.c_str());
    }

private:
    static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
    static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* failingUri, GError* error,
                                 gpointer self);
    // Returning null tells WebKit that no view is offered for the new window, so none opens.
    static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }
    static void OnSnapshot(GObject* source, GAsyncResult* result, gpointer job);

    bool IsMessage(const char* uri) const {
        return uri != nullptr && IsWebMessageAddress(uri, mMessageScheme);
    }
    void AskAboutMessage(const std::string& uri, bool fromMainFrame);
    // Reports a start at most once per load. Several events can each prove that the load is a real
    // page (its response, its commit, its finish or its failure), and whichever comes first gets
    // here with the flag still set.
    void ReportStartIfWaiting() {
        if (!mStartWaiting) return;
        mStartWaiting = false;
        mListener.OnBackendPageStarted();
    }

    WebKitEngine& mEngine;
    WebViewBackendListener& mListener;
    GtkWidget* mWindow = nullptr;
    WebKitWebView* mView = nullptr;
    // Shared by all snapshot requests of this view, so one cancel in the destructor reaches every
    // pending one.
    GCancellable* mCancellable = nullptr;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
    std::string mMessageScheme;
    std::string mDefaultUserAgent;
    // Also the source of a main-frame message's origin, so it must change only when a page is
    // committed.
    std::string mCommitted;
    WebViewFrame mFrame;
    std::string mWaitingLoad;  // asked for while cookie changes were still under way
    bool mVisible = false;
    bool mShownOnScreen = false;
    // The host position and height used for the last placement; `Place` compares against it to
    // skip needless window calls.
    WebKitHostWindow mPlacedHost{-1, -1, -1};
    // WebKit sends a finished event after a failed load too; this keeps that event from being
    // reported as a finished page.
    bool mLoadFailed = false;
    // A main-frame load started, and is not reported until its response shows it is not a message
    // (the view's address still names the old page when a load starts, so nothing else tells).
    bool mStartWaiting = false;
    bool mInMessageLoad = false;  // the main frame is running a message navigation to its refusal
};

// ---------------------------------------------------------------------------------------------
// The engine

class WebKitEngine final : public WebEngine {
public:
    // Takes over the caller's references to the data manager and the context; the destructor
    // releases them.
    WebKitEngine(WebKitWebEngineOptions options, WebKitWebsiteDataManager* data, WebKitWebContext* context)
        : mOptions(std::move(options)), mData(data), mContext(context) {
        gLiveEngine = this;
    }
    ~WebKitEngine() override {
        gLiveEngine = nullptr;
        g_object_unref(mContext);
        g_object_unref(mData);
    }

    std::string GetName() const override { return "WebKitGTK"; }

    // The caller owns the view. The engine keeps only a raw pointer, which the view's destructor
    // removes through `Forget`.
    std::unique_ptr<WebViewBackend> CreateView(WebViewBackendListener& listener) override {
        auto view = std::make_unique<WebKitView>(*this, mContext, listener);
        mViews.push_back(view.get());
        return view;
    }

    void Pump() override {
        // FALSE means the call does not block: the loop ends as soon as nothing is ready. Work
        // beyond the limit stays in the context for the next pump, so a busy page cannot hold up a
        // frame for good.
        for (int i = 0; i < kMaxDispatchesPerPump && g_main_context_iteration(nullptr, FALSE); ++i) {
        }
        for (WebKitView* view : mViews) view->Place(false);
        // WebKit rewrites the cookie file under the process's umask; keep it user-only.
        const auto now = std::chrono::steady_clock::now();
        if (now >= mNextFileCheck) {
            mNextFileCheck = now + std::chrono::seconds(1);
            CookieStore::RestrictFile();
        }
    }

    // WebKit runs a clear and an add on different paths, so an add right after a clear could land
    // first and be wiped. Changes therefore run one at a time, in order, and a view's load waits
    // until they are done, so a page always sees the jar as the app last set it.
    bool ClearCookies() override {
        // The queued change uses `this` later, from a completion callback. Those callbacks check
        // that the engine is still live before they run the next change.
        Enqueue([this] {
            webkit_website_data_manager_clear(mData, WEBKIT_WEBSITE_DATA_COOKIES, 0, nullptr,
                                              &OnCookiesCleared, this);
        });
        // True means that the change was accepted, not that it has happened. A later failure is
        // only logged.
        return true;
    }

    bool SetCookie(const WebCookie& cookie) override {
        if (!CookieStore::IsValidCookie(cookie)) return false;
        // The cookie is captured by value because the change may run many pumps later, when the
        // caller's object is gone.
        Enqueue([this, cookie] {
            SoupCookie* soup = soup_cookie_new(cookie.mName.c_str(), cookie.mValue.c_str(),
                                               cookie.mHost.c_str(), cookie.mPath.c_str(), -1);
            soup_cookie_set_secure(soup, cookie.mSecure);
            soup_cookie_set_http_only(soup, cookie.mHttpOnly);
            webkit_cookie_manager_add_cookie(webkit_website_data_manager_get_cookie_manager(mData), soup,
                                             nullptr, &OnCookieAdded, this);
            // WebKit does not take ownership of the cookie it is given, so it is freed here,
            // without waiting for the reply.
            soup_cookie_free(soup);
        });
        return true;
    }

    // Both tests are needed: the running change has already left the queue, so an empty queue
    // alone does not mean that the jar is settled.
    bool HasCookieChangesUnderWay() const { return mCookieChangeRunning || !mCookieChanges.empty(); }

    WebKitHostWindow HostWindow() const {
        if (mOptions.mHostWindow) return mOptions.mHostWindow();
        return {0, 0, Screen::GetHeight()};
    }

    // The scheme is registered with the context once; WebKit keeps it for the process.
    void RegisterScheme(const std::string& scheme) {
        // Several views can ask for the same scheme. Only the first insertion succeeds, so the
        // context sees each scheme once.
        if (!mSchemes.insert(scheme).second) return;
        webkit_web_context_register_uri_scheme(mContext, scheme.c_str(), &OnSchemeRequest, nullptr, nullptr);
        // Without this, an https page's use of the scheme could be blocked as mixed content.
        webkit_security_manager_register_uri_scheme_as_secure(
            webkit_web_context_get_security_manager(mContext), scheme.c_str());
    }

    void Forget(WebKitView* view) { std::erase(mViews, view); }

private:
    // A message navigation needs a response to reach its policy decision; it is always refused.
    // Resource loads of the scheme get the same empty body and do nothing.
    static void OnSchemeRequest(WebKitURISchemeRequest* request, gpointer) {
        GInputStream* empty = g_memory_input_stream_new();
        webkit_uri_scheme_request_finish(request, empty, 0, "text/plain");
        // The request holds its own reference to the stream, so ours is dropped.
        g_object_unref(empty);
    }
    // Starts the change at once when none is running. Otherwise it waits until the completion
    // callback of the change before it calls `RunNextCookieChange`.
    void Enqueue(std::function<void()> change) {
        mCookieChanges.push_back(std::move(change));
        if (!mCookieChangeRunning) RunNextCookieChange();
    }
    // Runs the oldest change, or, when none is left, marks the queue idle and releases the held
    // loads. For a clear, an add and a load of page A in a row: the clear starts, the add is
    // queued and A is held; the clear's reply starts the add; the add's reply finds the queue
    // empty and A loads.
    void RunNextCookieChange() {
        if (mCookieChanges.empty()) {
            mCookieChangeRunning = false;
            for (WebKitView* view : std::vector<WebKitView*>(mViews)) view->LoadWaiting();
            return;
        }
        mCookieChangeRunning = true;
        std::function<void()> change = std::move(mCookieChanges.front());
        mCookieChanges.pop_front();
        change();
    }
    static void OnCookiesCleared(GObject* source, GAsyncResult* result, gpointer self) {
        GError* error = nullptr;
        // A failure is logged and the queue still moves on; stopping here would leave every held
        // load waiting for ever. The finish call uses `source`, not the engine, because the engine
        // may be gone by now.
        if (!webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error)) {
            Log::Error(
                Format("WebKitWebEngine: clearing the cookies failed [{0}]", error ? error->message : ""));
            g_clear_error(&error);
        }
        // The pointer is compared before it is used, so a reply that arrives after the engine's
        // destruction is dropped.
        if (self == gLiveEngine) static_cast<WebKitEngine*>(self)->RunNextCookieChange();
    }
    static void OnCookieAdded(GObject* source, GAsyncResult* result, gpointer self) {
        GError* error = nullptr;
        if (!webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, &error)) {
            Log::Error(Format("WebKitWebEngine: setting a cookie failed [{0}]", error ? error->message : ""));
            g_clear_error(&error);
        }
        if (self == gLiveEngine) static_cast<WebKitEngine*>(self)->RunNextCookieChange();
    }

    WebKitWebEngineOptions mOptions;
    WebKitWebsiteDataManager* mData;
    WebKitWebContext* mContext;
    std::set<std::string> mSchemes;
    std::vector<WebKitView*> mViews;
    std::deque<std::function<void()>> mCookieChanges;
    bool mCookieChangeRunning = false;
    // Starts at the clock's epoch, so the first pump checks the file without waiting a second.
    std::chrono::steady_clock::time_point mNextFileCheck{};
};

// While cookie changes are under way only the newest address is kept: loading A and then B before
// they finish loads just B.
void WebKitView::Load(const std::string& address) {
    if (mEngine.HasCookieChangesUnderWay()) {
        mWaitingLoad = address;
        return;
    }
    mWaitingLoad.clear();
    webkit_web_view_load_uri(mView, address.c_str());
}

// ---------------------------------------------------------------------------------------------
// View

WebKitView::WebKitView(WebKitEngine& engine, WebKitWebContext* context, WebViewBackendListener& listener)
    : mEngine(engine), mListener(listener) {
    mView = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
    const char* agent = webkit_settings_get_user_agent(webkit_web_view_get_settings(mView));
    // Read before any `SetUserAgent` call can replace it, so the default stays available
    // afterwards.
    mDefaultUserAgent = agent ? agent : "";
    mCancellable = g_cancellable_new();

    mWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(mWindow), FALSE);
    // The hints keep this second top-level window out of the taskbar and the pager, so that it
    // passes for a part of the app's window.
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(mWindow), TRUE);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(mWindow), TRUE);
    gtk_window_set_keep_above(GTK_WINDOW(mWindow), TRUE);
    gtk_window_set_type_hint(GTK_WINDOW(mWindow), GDK_WINDOW_TYPE_HINT_UTILITY);
    // The window takes over the new view's floating reference, which is why destroying the window
    // is enough to release the view.
    gtk_container_add(GTK_CONTAINER(mWindow), GTK_WIDGET(mView));
    // Only the child is shown here; its window stays hidden until `Place` finds it visible with a
    // non-empty frame.
    gtk_widget_show(GTK_WIDGET(mView));

    g_signal_connect(mView, "decide-policy", G_CALLBACK(&WebKitView::OnDecidePolicy), this);
    g_signal_connect(mView, "load-changed", G_CALLBACK(&WebKitView::OnLoadChanged), this);
    g_signal_connect(mView, "load-failed", G_CALLBACK(&WebKitView::OnLoadFailed), this);
    g_signal_connect(mView, "create", G_CALLBACK(&WebKitView::OnCreate), this);
}

WebKitView::~WebKitView() {
    *mAlive = false;
    mEngine.Forget(this);
    // Cancelling does not drop the callbacks: `OnSnapshot` still runs for each request and frees
    // its job, but finds the view gone and does not call `done`.
    g_cancellable_cancel(mCancellable);
    g_object_unref(mCancellable);
    // Must come before the load is stopped. Stopping can emit load signals, which would otherwise
    // reach the listener through a half-destroyed view.
    g_signal_handlers_disconnect_by_data(mView, this);
    webkit_web_view_stop_loading(mView);
    gtk_widget_destroy(mWindow);  // takes the web view with it
}

void WebKitView::SetMessageScheme(const std::string& scheme) {
    mMessageScheme = scheme;
    // An empty scheme is stored but not registered. A scheme set earlier stays registered with the
    // context, though this view no longer takes its addresses for messages.
    if (!scheme.empty()) mEngine.RegisterScheme(scheme);
}

// Called with false on every pump, so the usual case must be cheap: when the host has not moved
// and the window is already shown, no GTK call is made.
void WebKitView::Place(bool force) {
    const bool wanted = mVisible && mFrame.mWidth > 0 && mFrame.mHeight > 0;
    if (!wanted) {
        if (mShownOnScreen) gtk_widget_hide(mWindow);
        mShownOnScreen = false;
        return;
    }
    const WebKitHostWindow host = mEngine.HostWindow();
    const bool moved = host.mScreenX != mPlacedHost.mScreenX || host.mScreenY != mPlacedHost.mScreenY ||
                       host.mHeight != mPlacedHost.mHeight;
    if (force || moved || !mShownOnScreen) {
        // The frame is converted with the host's height, so a change of height alone also moves
        // the view. With the host at (100, 50) and a top-down frame at (20, 30), the window goes
        // to (120, 80).
        const WebViewFrame topDown = mFrame.ToTopDown(host.mHeight);
        gtk_window_resize(GTK_WINDOW(mWindow), topDown.mWidth, topDown.mHeight);
        gtk_window_move(GTK_WINDOW(mWindow), host.mScreenX + topDown.mX, host.mScreenY + topDown.mY);
        mPlacedHost = host;
    }
    // Shown only after the resize and the move, so it is not asked to appear at its old place
    // first.
    if (!mShownOnScreen) gtk_widget_show(mWindow);
    mShownOnScreen = true;
}

void WebKitView::AskAboutMessage(const std::string& uri, bool fromMainFrame) {
    WebNavigationRequest request;
    request.mAddress = uri;
    request.mFromMainFrame = fromMainFrame;
    request.mSenderOrigin = fromMainFrame ? WebOriginOf(mCommitted) : std::string();
    mListener.OnBackendNavigation(request);  // a message is refused whatever the answer
}

// Returning TRUE tells WebKit that the decision was made here; FALSE leaves it to WebKit's
// default. A message passes through twice: its navigation is let through, then its response is
// ignored and the listener is told. An ordinary address is put to the listener at the navigation,
// and its response only releases the delayed start report.
gboolean WebKitView::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer data) {
    auto* self = static_cast<WebKitView*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response));
        const bool mainFrame = webkit_response_policy_decision_is_main_frame_main_resource(response);
        if (!self->IsMessage(uri)) {
            if (mainFrame) self->ReportStartIfWaiting();
            return FALSE;
        }
        if (mainFrame) {
            // The pending start is dropped, so the listener never hears of a page start for a
            // message. `mInMessageLoad` then silences the failure and the finish that follow the
            // refusal.
            self->mStartWaiting = false;
            self->mInMessageLoad = true;
        }
        webkit_policy_decision_ignore(decision);
        self->AskAboutMessage(uri, mainFrame);
        return TRUE;
    }
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (self->IsMessage(uri)) {
        if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            // A new window's opener is not known: a message with no origin.
            webkit_policy_decision_ignore(decision);
            self->AskAboutMessage(uri, false);
        } else {
            webkit_policy_decision_use(decision);  // on to its response, which tells the frame
        }
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) return FALSE;  // no new windows (OnCreate)
    // An ordinary navigation: WebKit does not say which frame asked, so neither do we.
    WebNavigationRequest request;
    request.mAddress = uri ? uri : "";
    // Here the listener's answer counts, unlike for a message: false stops the navigation before a
    // request is sent.
    if (self->mListener.OnBackendNavigation(request)) {
        webkit_policy_decision_use(decision);
    } else {
        webkit_policy_decision_ignore(decision);
    }
    return TRUE;
}

// Turns WebKit's load events into the listener's. A page gives one start and then a finish with
// its status, or an error instead of the finish. A main-frame message gives neither, as its flags
// are set when its response is refused.
void WebKitView::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<WebKitView*>(data);
    switch (event) {
        case WEBKIT_LOAD_STARTED:
            // If the previous load's start is still unreported, it is reported before the flag is
            // reused for the new load; otherwise the two starts would merge into one.
            self->ReportStartIfWaiting();
            self->mInMessageLoad = false;
            self->mLoadFailed = false;
            self->mStartWaiting = true;
            break;
        case WEBKIT_LOAD_REDIRECTED:
            break;
        case WEBKIT_LOAD_COMMITTED: {
            self->ReportStartIfWaiting();
            const char* uri = webkit_web_view_get_uri(view);
            self->mCommitted = uri ? uri : "";
            break;
        }
        case WEBKIT_LOAD_FINISHED: {
            // The end of a refused message: the old page is still showing, so no finish is
            // reported.
            if (self->mInMessageLoad) {
                self->mInMessageLoad = false;
                break;
            }
            self->ReportStartIfWaiting();
            if (self->mLoadFailed) break;
            // Stays 0 when the main resource or its response is absent, so the listener must
            // accept 0 as an unknown status.
            int status = 0;
            if (WebKitWebResource* resource = webkit_web_view_get_main_resource(view)) {
                if (WebKitURIResponse* response = webkit_web_resource_get_response(resource)) {
                    status = static_cast<int>(webkit_uri_response_get_status_code(response));
                }
            }
            self->mListener.OnBackendPageFinished(status);
            break;
        }
    }
}

// TRUE stops WebKit's own handling of the failure, so a refused message does not replace the page
// with an error page. For a real failure FALSE lets that handling go on after the listener has
// been told.
gboolean WebKitView::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* failingUri, GError* error,
                                  gpointer data) {
    auto* self = static_cast<WebKitView*>(data);
    if (self->mInMessageLoad || self->IsMessage(failingUri)) return TRUE;  // the refusal of a message
    self->ReportStartIfWaiting();
    self->mLoadFailed = true;
    self->mListener.OnBackendPageError(error ? error->code : 0,
                                       error && error->message ? error->message : "");
    return FALSE;
}

// The job is handed over as a raw pointer and belongs to the request until `OnSnapshot` takes it
// back. `done` gets a null texture when the snapshot fails, and is not called at all when the view
// goes first.
void WebKitView::RequestSnapshot(WebSnapshotCallback done) {
    auto* job = new SnapshotJob{mAlive, std::move(done)};
    webkit_web_view_get_snapshot(mView, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE,
                                 mCancellable, &WebKitView::OnSnapshot, job);
}

void WebKitView::OnSnapshot(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<SnapshotJob> job(static_cast<SnapshotJob*>(data));
    GError* error = nullptr;
    cairo_surface_t* surface = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
    const auto alive = job->alive.lock();
    // Must be read before the error is cleared on the next line.
    const bool cancelled = error != nullptr && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_clear_error(&error);
    std::shared_ptr<Texture> texture = TextureFromSurface(surface);
    if (surface) cairo_surface_destroy(surface);
    // A cancelled request means that the view is being destroyed, so the callback's owner may be
    // gone as well.
    if (cancelled || !alive || !*alive) return;
    job->done(std::move(texture));
}

}  // namespace

// Each failure returns null and writes the reason to `whyNot`; on success `whyNot` is left
// untouched.
std::shared_ptr<WebEngine> CreateWebKitWebEngine(const WebKitWebEngineOptions& options, std::string& whyNot) {
    // Set only once everything has succeeded, so a failed attempt can be repeated, for example
    // after a display appears. It is never reset, so destroying the engine does not allow a second
    // one.
    static bool made = false;
    if (made) {
        whyNot = "a WebKitGTK engine was already made in this process";
        return nullptr;
    }
    // Unlike `gtk_init`, this returns false instead of ending the process when there is no
    // display.
    if (!gtk_init_check(nullptr, nullptr)) {
        whyNot = "GTK found no display";
        return nullptr;
    }
    const std::string data = storage::DataFolders::PersistentDataPath();
    if (data.empty()) {
        whyNot = "there is no data folder";
        return nullptr;
    }
    const std::string folder = storage::Files::Join(data, CookieStore::kFolderName);
    const std::string cache = storage::Files::Join(folder, "Cache");
    // The cache lies inside the web data folder, so creating this one path makes both.
    if (const storage::FileStatus status = storage::Files::CreateFolders(cache, 0700); !status) {
        whyNot = status.error;
        return nullptr;
    }
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", folder.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    webkit_website_data_manager_set_tls_errors_policy(manager, WEBKIT_TLS_ERRORS_POLICY_FAIL);
    // Set before a context or a view exists, so even the first load uses the cookie file.
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                                 CookieStore::GetFilePath().c_str(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_TEXT);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    made = true;
    return std::make_shared<WebKitEngine>(options, manager, context);
}

}  // namespace kelv
