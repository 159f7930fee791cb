/*
 * Connects a scene component to the native view its engine makes. Calls from the back end only add
 * events to mEvents; Update pumps the engine, hands the queued events to the app's handlers and
 * then moves the fade one step. ReleaseNativeView is the single way out, and a null mBackend
 * afterwards turns the remaining calls into no-ops. Because a handler may destroy the view, Update
 * tests mBackend again after each delivery.
 */
#include "platform/web/WebView.h"

#include "platform/bundle/SafePath.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/storage/DataFolders.h"
#include "platform/storage/Files.h"
#include "platform/storage/Settings.h"
#include "platform/web/WebAddress.h"

#include <algorithm>
#include <exception>
#include <filesystem>

namespace kelv {

namespace {

// AddTo copies this into the view, so a later change leaves existing views on the scheme they were
// made with.
std::string& MessageScheme() {
    static std::string scheme = storage::Settings::kDefaultWebMessageScheme;
    return scheme;
}

// Allows the printable ASCII range only. Line breaks would end a header line, and bytes of
// non-ASCII characters fail whether char is signed or not.
bool IsPlainHeaderText(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

WebView* WebView::AddTo(SceneObject& object) {
    WebView* view = object.AddComponent<WebView>();
    if (view == nullptr) return nullptr;
    // The view holds its own share, so the engine stays alive under it when Install puts another
    // in the slot.
    view->mEngine = WebEngine::Current();
    view->mMessageScheme = MessageScheme();
    view->mBackend = view->mEngine->CreateView(*view);
    if (!view->mBackend) {
        Log::Error(Format("WebView.AddTo: the web engine [{0}] made no view", view->mEngine->GetName()));
        view->mEngine.reset();
        view->Destroy();
        return nullptr;
    }
    view->mAlive = std::make_shared<bool>(true);
    view->mBackend->SetMessageScheme(view->mMessageScheme);
    // The native view has to start in the state that mOpacity and mNativeVisible describe, since
    // ApplyVisibility makes no call while its flag is unchanged.
    view->mBackend->SetOpacity(0.f);
    view->mBackend->SetVisible(false);
    return view;
}

WebView::~WebView() { ReleaseNativeView(); }

void WebView::DestroyNow() {
    ReleaseNativeView();
    Destroy();
}

// Reached from DestroyNow, OnDestroy and the destructor, often more than once for one view, so
// each step must do no harm when repeated.
void WebView::ReleaseNativeView() {
    // Snapshot callbacks hold a weak reference to this flag; from here on they find it gone or
    // false and leave the view alone.
    if (mAlive) *mAlive = false;
    mAlive.reset();
    // Handlers stay set: DestroyNow may be running inside one of them. They are never called again
    // because delivery stops without a native view.
    mEvents.clear();
    // The back end goes before the engine that made it, because mEngine may be the last share of
    // that engine.
    mBackend.reset();
    mEngine.reset();
    mShown = false;
    mNativeVisible = false;
    mOpacity = 0.f;
}

void WebView::OnDestroy() { ReleaseNativeView(); }

// ---------------------------------------------------------------------------------------------
// Message scheme

bool WebView::SetMessageScheme(std::string_view scheme) {
    if (!IsUsableMessageScheme(scheme)) {
        Log::Error("WebView.SetMessageScheme: refused a scheme that pages could not use for messages alone");
        return false;
    }
    MessageScheme() = std::string(scheme);
    return true;
}

std::string WebView::GetMessageScheme() { return MessageScheme(); }

// ---------------------------------------------------------------------------------------------
// Place and visibility

void WebView::SetFrame(const WebViewFrame& frame) {
    // Stored even without a native view, and with the sizes clamped, so GetFrame returns the
    // clamped rectangle.
    mFrame = frame;
    mFrame.mWidth = std::max(0, mFrame.mWidth);
    mFrame.mHeight = std::max(0, mFrame.mHeight);
    if (mBackend) mBackend->SetFrame(mFrame);
}

void WebView::Show() {
    if (!mBackend) return;
    mShown = true;
    ApplyVisibility();
}

void WebView::Hide() {
    if (!mBackend) return;
    mShown = false;
    ApplyVisibility();
}

void WebView::ApplyVisibility() {
    if (!mBackend) return;
    // After Hide the view stays visible until mOpacity reaches 0, which leaves the fade time to
    // play. An inactive component is hidden at once, whatever its opacity.
    const bool visible = IsActiveAndEnabled() && (mShown || mOpacity > 0.f);
    if (visible == mNativeVisible) return;
    mNativeVisible = visible;
    // Opacity is set before visibility, so the view does not appear for a moment with an outdated
    // value.
    mBackend->SetOpacity(mOpacity);
    mBackend->SetVisible(visible);
}

// mShown and mOpacity are left alone on both paths, so a view disabled while shown comes back at
// the opacity it had.
void WebView::OnEnable() { ApplyVisibility(); }
void WebView::OnDisable() { ApplyVisibility(); }

// ---------------------------------------------------------------------------------------------
// Loading

bool WebView::LoadUrl(std::string_view address) {
    if (!IsWebAddress(address)) {
        Log::Error("WebView.LoadUrl: refused an address that is not http or https");
        return false;
    }
    return LoadChecked(std::string(address));
}

bool WebView::LoadLocalPage(std::string_view fileName) {
    if (!bundle::IsSafeBaseName(fileName)) {
        Log::Error("WebView.LoadLocalPage: refused a page name that is not a plain file name");
        return false;
    }
    const std::filesystem::path folder =
        std::filesystem::path(storage::DataFolders::ResourcesPath()) / kLocalPageFolder;
    const auto page = bundle::ResolveInside(folder, fileName);
    if (!page || !storage::Files::Exists(page->string())) {
        Log::Error(Format("WebView.LoadLocalPage: no bundled page [{0}]", std::string(fileName)));
        return false;
    }
    // With an error code, absolute reports failure here instead of throwing to the caller.
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(*page, error);
    if (error) return false;
    return LoadChecked(FileAddressOf(absolute.string()));
}

bool WebView::LoadChecked(const std::string& address) {
    if (!mBackend) return false;
    // Both ways of loading pass through here, so this one flag closes SetUserAgent for the rest of
    // the view's life, even if the page then fails.
    mLoadedOnce = true;
    mBackend->Load(address);
    return true;
}

std::string WebView::GetUrl() const { return mBackend ? mBackend->GetAddress() : std::string(); }

// ---------------------------------------------------------------------------------------------
// Settings

std::string WebView::GetDefaultUserAgent() const {
    return mBackend ? mBackend->GetDefaultUserAgent() : std::string();
}

bool WebView::SetUserAgent(std::string_view userAgent) {
    if (!mBackend) return false;
    if (mLoadedOnce) {
        Log::Error("WebView.SetUserAgent: the user agent cannot change after the first load");
        return false;
    }
    if (userAgent.empty() || userAgent.size() > kMaxUserAgentBytes || !IsPlainHeaderText(userAgent)) {
        Log::Error("WebView.SetUserAgent: refused a user agent that is not one line of plain text");
        return false;
    }
    mUserAgent = std::string(userAgent);
    mBackend->SetUserAgent(mUserAgent);
    return true;
}

std::string WebView::GetUserAgent() const { return mUserAgent.empty() ? GetDefaultUserAgent() : mUserAgent; }

void WebView::SetAllowsAutoplayWithoutUserGesture(bool allow) {
    if (mBackend) mBackend->SetAllowsAutoplayWithoutUserGesture(allow);
}

void WebView::SetAllowsInlineMediaPlayback(bool allow) {
    if (mBackend) mBackend->SetAllowsInlineMediaPlayback(allow);
}

// ---------------------------------------------------------------------------------------------
// Snapshot

bool WebView::RequestSnapshot(WebSnapshotCallback done) {
    if (!mBackend || !done) return false;
    std::weak_ptr<bool> alive = mAlive;
    // The engine may keep this callback longer than the view lives, so the flag is tested before
    // anything is reached through the captured pointer.
    mBackend->RequestSnapshot([this, alive, done = std::move(done)](std::shared_ptr<Texture> image) mutable {
        const auto flag = alive.lock();
        if (!flag || !*flag) return;
        // Queued rather than called, so the picture arrives from Update, in order with the page
        // events, and an exception in the receiver is caught there.
        mEvents.push_back(Snapshot{std::move(image), std::move(done)});
    });
    return true;
}

// ---------------------------------------------------------------------------------------------
// Events

void WebView::OnBackendPageStarted() { mEvents.push_back(Started{}); }
void WebView::OnBackendPageFinished(int httpStatus) { mEvents.push_back(Finished{httpStatus}); }
void WebView::OnBackendPageError(int code, const std::string& message) {
    mEvents.push_back(Failed{code, message});
}

bool WebView::OnBackendNavigation(const WebNavigationRequest& request) {
    // True lets the engine follow the navigation. Past this line both results are false, so an
    // address with the message scheme is cancelled whether or not it parses.
    if (!IsWebMessageAddress(request.mAddress, mMessageScheme)) return true;
    WebMessage message;
    if (ParseWebMessage(request.mAddress, mMessageScheme, message) != WebMessageParse::Message) {
        Log::Warning("WebView: dropped a malformed page message");
        return false;
    }
    // The parser sees only the address, so the sender's details are copied from the engine's
    // request.
    message.mSenderOrigin = request.mSenderOrigin;
    message.mFromMainFrame = request.mFromMainFrame;
    mEvents.push_back(std::move(message));
    return false;
}

void WebView::Update() {
    if (!mBackend) return;
    // Without a current scene engine nothing is pumped here, but events already queued are still
    // delivered.
    if (Engine* engine = Engine::Current())
        mEngine->PumpOncePerFrame(engine->GetGeneration(), Time::FrameCount());

    std::vector<Event> events;
    // Handlers may cause new events or call DestroyNow, which clears mEvents; looping over a
    // separate vector keeps the iteration valid. Events added meanwhile wait for the next Update.
    events.swap(mEvents);
    for (Event& event : events) {
        if (!mBackend) return;  // a handler destroyed the view
        // Caught for each event, so one failing handler does not cost the later events their
        // delivery or stop the fade.
        try {
            Deliver(event);
        } catch (const std::exception& e) {
            Log::Error(Format("WebView: an event handler failed [{0}]", e.what()));
        } catch (...) {
            Log::Error("WebView: an event handler failed");
        }
    }
    // The last handler may have destroyed the view, which the test inside the loop would not
    // notice.
    if (!mBackend) return;

    // The share of a full fade this frame covers: 0.1 s of 0.4 s gives 0.25, so four such frames
    // go from 0 to 1.
    const float step = Time::UnscaledDeltaTime() / kFadeSeconds;
    const float target = mShown ? 1.f : 0.f;
    // Exact comparison works because min and max below end the fade on exactly 1 or 0.
    if (mOpacity != target && step > 0.f) {
        mOpacity = mShown ? std::min(1.f, mOpacity + step) : std::max(0.f, mOpacity - step);
        mBackend->SetOpacity(mOpacity);
        // When a fade out reaches 0, this call takes the native view off the screen.
        ApplyVisibility();
    }
}

// An event without a handler is dropped. The event lives in Update's local vector, so references
// passed to a handler stay valid even when it calls DestroyNow.
void WebView::Deliver(Event& event) {
    if (std::holds_alternative<Started>(event)) {
        if (OnPageStarted) OnPageStarted();
    } else if (auto* finished = std::get_if<Finished>(&event)) {
        if (OnPageFinished) OnPageFinished(finished->status);
    } else if (auto* failed = std::get_if<Failed>(&event)) {
        if (OnPageError) OnPageError(failed->code, failed->message);
    } else if (auto* message = std::get_if<WebMessage>(&event)) {
        if (OnMessage) OnMessage(*message);
    } else if (auto* snapshot = std::get_if<Snapshot>(&event)) {
        // The image is moved out, so an event can be delivered once only.
        if (snapshot->done) snapshot->done(std::move(snapshot->image));
    }
}

}  // namespace kelv
