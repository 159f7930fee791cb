/*
 * Plays scripted pages to a web view's listener and writes down what each view was asked to do.
 * CreateView makes a record shared by the engine and the new view, and lists the view in mLive
 * until its destructor takes it out. Loading an address picks a script; its steps reach the
 * listener later, one for each Pump. Navigations, whether from a script step or from the engine's
 * Navigate, go through Ask, which records the listener's answer and may start another page's
 * script.
 */
#include "platform/web/FakeWebEngine.h"

#include "platform/web/CookieStore.h"
#include "platform/web/WebAddress.h"

#include <algorithm>

namespace kelv {

// View and engine may die in either order. A view that goes first takes itself out of mLive; an
// engine that goes first calls Detach, after which the view still records but has no user agent,
// scripts or snapshot image to give.
class FakeWebEngine::View final : public WebViewBackend {
public:
    View(FakeWebEngine& engine, WebViewBackendListener& listener, std::shared_ptr<FakeWebViewRecord> record)
        : mEngine(&engine), mListener(listener), mRecord(std::move(record)) {}

    ~View() override {
        mRecord->mDestroyed = true;
        mRecord->mVisible = false;
        if (mEngine) std::erase(mEngine->mLive, this);
    }

    void Detach() { mEngine = nullptr; }

    std::string GetDefaultUserAgent() const override { return mEngine ? mEngine->mUserAgent : std::string(); }
    void SetUserAgent(const std::string& userAgent) override { mRecord->mUserAgent = userAgent; }
    void SetAllowsAutoplayWithoutUserGesture(bool allow) override {
        mRecord->mAutoplayWithoutUserGesture = allow;
    }
    void SetAllowsInlineMediaPlayback(bool allow) override { mRecord->mInlineMediaPlayback = allow; }
    void SetFrame(const WebViewFrame& frame) override { mRecord->mFrame = frame; }
    void SetVisible(bool visible) override { mRecord->mVisible = visible; }
    void SetOpacity(float opacity) override { mRecord->mOpacity = opacity; }

    void Load(const std::string& address) override {
        // Recorded here and not in Begin, so a page reached through an allowed navigation shows up
        // in mNavigations but not in mLoads.
        mRecord->mLoads.push_back(address);
        Begin(address);
    }

    // Changes at the Started step, not at Load: until then it still gives the page before, or an
    // empty text for the first one.
    std::string GetAddress() const override { return mRecord->mAddress; }

    void RequestSnapshot(WebSnapshotCallback done) override {
        ++mRecord->mSnapshotRequests;
        mSnapshots.push_back(std::move(done));
    }

    // One pump: snapshots asked for earlier are answered, then the script plays one step.
    void Step() {
        std::vector<WebSnapshotCallback> snapshots;
        // Emptied before the callbacks run, so one that asks for another snapshot adds to a fresh
        // list, answered at the next pump, and does not disturb this loop.
        snapshots.swap(mSnapshots);
        for (WebSnapshotCallback& done : snapshots) done(CopyOf(mEngine ? mEngine->mSnapshotImage : nullptr));

        if (mNext >= mScript.size()) return;
        // Copied, with mNext moved on first, because the listener may start another page during
        // the step. Begin then replaces mScript and sets mNext to 0; moving on afterwards would
        // skip the new page's first step.
        const FakeWebStep step = mScript[mNext++];
        switch (step.mKind) {
            case FakeWebStep::Kind::Started:
                // Set before the listener hears of it, so GetAddress inside OnBackendPageStarted
                // already gives the new page.
                mRecord->mAddress = mPendingAddress;
                mListener.OnBackendPageStarted();
                break;
            case FakeWebStep::Kind::Finished:
                mListener.OnBackendPageFinished(step.mCode);
                break;
            case FakeWebStep::Kind::Failed:
                mListener.OnBackendPageError(step.mCode, step.mText);
                break;
            case FakeWebStep::Kind::Navigate:
                Ask(step.mText,
                    step.mSenderOrigin.empty() ? WebOriginOf(mRecord->mAddress) : step.mSenderOrigin,
                    step.mFromMainFrame);
                break;
        }
    }

    bool Ask(const std::string& address, const std::string& senderOrigin, bool fromMainFrame) {
        WebNavigationRequest request{address, senderOrigin, fromMainFrame};
        const bool allowed = mListener.OnBackendNavigation(request);
        mRecord->mNavigations.emplace_back(std::move(request), allowed);
        // A refused navigation, one from a frame or one to a message scheme leaves the script
        // alone, so the steps after it still play.
        if (allowed && fromMainFrame && IsWebAddress(address)) Begin(address);
        return allowed;
    }

private:
    void Begin(const std::string& address) {
        mPendingAddress = address;
        // A copy, so a later AddPage for the same address does not change a page already under
        // way.
        mScript = mEngine ? mEngine->ScriptOf(address) : std::vector<FakeWebStep>{};
        mNext = 0;
    }

    static std::shared_ptr<Texture> CopyOf(const std::shared_ptr<Texture>& image) {
        if (!image) return nullptr;
        const auto pixels = image->GetPixels();
        return Texture::FromPixels(image->GetWidth(), image->GetHeight(), {pixels.begin(), pixels.end()},
                                   image->GetName());
    }

    FakeWebEngine* mEngine;
    WebViewBackendListener& mListener;
    std::shared_ptr<FakeWebViewRecord> mRecord;
    std::vector<FakeWebStep> mScript;
    size_t mNext = 0;
    std::string mPendingAddress;
    std::vector<WebSnapshotCallback> mSnapshots;
};

FakeWebEngine::FakeWebEngine() : mDefaultPage{FakeWebStep::Started(), FakeWebStep::Finished(200)} {}

FakeWebEngine::~FakeWebEngine() {
    // Without this, a view that outlives the engine would reach into a destroyed mLive from its
    // own destructor.
    for (View* view : mLive) view->Detach();
}

void FakeWebEngine::AddPage(const std::string& address, std::vector<FakeWebStep> steps) {
    mPages[address] = std::move(steps);
}

const std::vector<FakeWebStep>& FakeWebEngine::ScriptOf(const std::string& address) const {
    const auto found = mPages.find(address);
    return found == mPages.end() ? mDefaultPage : found->second;
}

std::shared_ptr<FakeWebViewRecord> FakeWebEngine::GetLastView() const {
    return mRecords.empty() ? nullptr : mRecords.back();
}

size_t FakeWebEngine::GetLiveViewCount() const { return mLive.size(); }

bool FakeWebEngine::Navigate(const std::string& address, const std::string& senderOrigin,
                             bool fromMainFrame) {
    // With two views made and the second destroyed, mLive.back() is the first one; the record's
    // flag stops the question from going to that older view.
    if (mLive.empty() || mRecords.empty() || mRecords.back()->mDestroyed) return false;
    return mLive.back()->Ask(address, senderOrigin, fromMainFrame);
}

std::unique_ptr<WebViewBackend> FakeWebEngine::CreateView(WebViewBackendListener& listener) {
    if (mRefuseViews) return nullptr;
    auto record = std::make_shared<FakeWebViewRecord>();
    mRecords.push_back(record);
    auto view = std::make_unique<View>(*this, listener, std::move(record));
    mLive.push_back(view.get());
    return view;
}

void FakeWebEngine::Pump() {
    ++mPumps;
    // A step may make or destroy views through its listener, which changes mLive. The loop walks a
    // copy and looks each view up again before touching it; a view made during this pump waits for
    // the next.
    const std::vector<View*> live = mLive;
    for (View* view : live) {
        if (std::find(mLive.begin(), mLive.end(), view) != mLive.end()) view->Step();
    }
}

// Uses the file call because CookieStore::ClearAll goes to the current engine and would come
// straight back here when this one is installed.
bool FakeWebEngine::ClearCookies() { return CookieStore::ClearFile(); }
bool FakeWebEngine::SetCookie(const WebCookie& cookie) { return CookieStore::SetInFile(cookie); }

}  // namespace kelv
