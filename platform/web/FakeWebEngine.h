#pragma once
// A scripted web engine for tests of the screens that use a web view. Pages are scripts of steps
// that play one per pump (one per frame: every live view pumps the engine once per frame), so a
// test sees exactly when the page started, sent a message or finished. Each view records what was
// asked of it, and the record outlives the view, so a test can check that a view was destroyed.
//
//   auto engine = std::make_shared<FakeWebEngine>();
//   WebEngine::Install(engine);
//   engine->AddPage("https://site.test/app", {FakeWebStep::Started(),
//                                               FakeWebStep::Navigate("kelvsports://scratchpad"),
//                                               FakeWebStep::Finished(200)});
//
// A page that has no script plays DefaultPage (started, then finished with 200). A main-frame
// navigation the view lets through to an http or https address loads that page's script in place
// of the rest. Cookies go to the cookie file, as with the null engine.

#include "platform/web/WebEngine.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kelv {

struct FakeWebStep {
    enum class Kind { Started = 0, Finished, Failed, Navigate };

    Kind mKind = Kind::Started;
    int mCode = 0;              // HTTP status (Finished) or engine error code (Failed)
    std::string mText;          // error message (Failed) or address (Navigate)
    std::string mSenderOrigin;  // Navigate: the frame's origin; empty: the page's own origin
    bool mFromMainFrame = true;

    static FakeWebStep Started() { return {Kind::Started, 0, {}, {}, true}; }
    static FakeWebStep Finished(int httpStatus) { return {Kind::Finished, httpStatus, {}, {}, true}; }
    static FakeWebStep Failed(int code, std::string message) {
        return {Kind::Failed, code, std::move(message), {}, true};
    }
    // The page (or a frame of it, with fromMainFrame false) navigates to the address.
    static FakeWebStep Navigate(std::string address, std::string senderOrigin = {},
                                bool fromMainFrame = true) {
        return {Kind::Navigate, 0, std::move(address), std::move(senderOrigin), fromMainFrame};
    }
};

// What a test can see of one view. Shared with the view's back end while it lives.
struct FakeWebViewRecord {
    std::vector<std::string> mLoads;  // every address loaded, in order
    std::string mAddress;             // the page committed last (at its Started step)
    std::string mUserAgent;           // empty until set
    bool mAutoplayWithoutUserGesture = false;
    bool mInlineMediaPlayback = false;
    WebViewFrame mFrame;
    bool mVisible = false;
    float mOpacity = 0.f;
    size_t mSnapshotRequests = 0;
    // Navigations the view was asked about, and whether it let each through.
    std::vector<std::pair<WebNavigationRequest, bool>> mNavigations;
    bool mDestroyed = false;
};

class FakeWebEngine final : public WebEngine {
public:
    static constexpr const char* kDefaultUserAgent =
        "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)";

    FakeWebEngine();
    ~FakeWebEngine() override;

    // [SECTION] Script

    // The script of one address (matched exactly). Replaces an earlier script of that address.
    void AddPage(const std::string& address, std::vector<FakeWebStep> steps);
    void SetDefaultPage(std::vector<FakeWebStep> steps) { mDefaultPage = std::move(steps); }
    // The picture snapshots answer (copied for each); nothing by default.
    void SetSnapshotImage(std::shared_ptr<Texture> image) { mSnapshotImage = std::move(image); }
    void SetDefaultUserAgent(std::string userAgent) { mUserAgent = std::move(userAgent); }
    // Makes CreateView fail, for the error paths of callers.
    void SetRefuseViews(bool refuse) { mRefuseViews = refuse; }

    // [SECTION] Records

    // Every view made, in order, destroyed ones included.
    const std::vector<std::shared_ptr<FakeWebViewRecord>>& GetViews() const { return mRecords; }
    // The view made last, or nothing.
    std::shared_ptr<FakeWebViewRecord> GetLastView() const;
    size_t GetLiveViewCount() const;
    size_t GetPumpCount() const { return mPumps; }

    // [SECTION] Driving a live view at once (outside its script)

    // Asks the view made last, as a page would, and answers whether it let the navigation through.
    // False also when that view is gone.
    bool Navigate(const std::string& address, const std::string& senderOrigin, bool fromMainFrame = true);

    // [SECTION] WebEngine
    std::string GetName() const override { return "fake"; }
    std::unique_ptr<WebViewBackend> CreateView(WebViewBackendListener& listener) override;
    void Pump() override;
    bool ClearCookies() override;
    bool SetCookie(const WebCookie& cookie) override;

private:
    class View;
    friend class View;

    const std::vector<FakeWebStep>& ScriptOf(const std::string& address) const;

    std::map<std::string, std::vector<FakeWebStep>> mPages;
    std::vector<FakeWebStep> mDefaultPage;
    std::shared_ptr<Texture> mSnapshotImage;
    std::string mUserAgent = kDefaultUserAgent;
    bool mRefuseViews = false;
    std::vector<std::shared_ptr<FakeWebViewRecord>> mRecords;
    std::vector<View*> mLive;
    size_t mPumps = 0;
};

}  // namespace kelv
