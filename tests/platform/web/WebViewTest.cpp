/*
 * Drives a WebView component against a fake engine that plays back scripted page steps, and checks
 * both what the view's handlers hear and what reached the native view. A test scripts pages with
 * AddPage or sends a navigation at once with Navigate, then steps the scene engine; page events,
 * messages and snapshots are delivered during those steps, so nothing is heard before Frames runs.
 * What the handlers hear collects in mHeard as plain strings, compared in order. The native side
 * is read from the record that GetLastView returns, which stays readable after the view is
 * destroyed.
 */
#include "WebTestSupport.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Files.h"
#include "platform/web/FakeWebEngine.h"
#include "platform/web/WebView.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelv {
namespace {

// An eighth of a second is exact in binary, so repeated steps add up without rounding. Four of
// them make 0.5 s, enough to outlast the 0.4 s fade.
constexpr float kStep = 0.125f;
constexpr const char* kSite = "https://site.test/app";

class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::AddSink(mLog);
        mObject = SceneObject::Create("WebViewContainer");
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests use
        // mObject without checking it.
        ASSERT_NE(mObject, nullptr);
    }
    void TearDown() override {
        Log::RemoveSink(mLog);
        // The scheme is static and outlives the fixture. Without this, the test that switches to
        // coachapp would leave later tests with kelvsports links treated as ordinary navigations.
        WebView::SetMessageScheme("kelvsports");
    }

    // A view whose four handlers write what they hear into mHeard.
    WebView* MakeRecordedView() {
        WebView* view = WebView::AddTo(*mObject);
        if (view == nullptr) return nullptr;
        view->OnPageStarted = [this] { mHeard.push_back("started"); };
        view->OnPageFinished = [this](int status) { mHeard.push_back("finished " + std::to_string(status)); };
        view->OnPageError = [this](int code, const std::string& text) {
            mHeard.push_back("error " + std::to_string(code) + " " + text);
        };
        view->OnMessage = [this](const WebMessage& m) {
            mHeard.push_back("message " + m.mCommand + " " + m.GetArgument("asset-id") + " from " +
                             m.mSenderOrigin + (m.mFromMainFrame ? " main" : " frame"));
        };
        return view;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) mEngine.Step(kStep);
    }
    FakeWebEngine& Fake() { return mEnvironment.Engine(); }

    // Members are built from the top down and destroyed in reverse. The environment comes first so
    // that the fake engine is installed before the scene engine exists and is removed only after
    // it has gone.
    testing::WebTestEnvironment mEnvironment;
    std::shared_ptr<MemoryLogSink> mLog = std::make_shared<MemoryLogSink>();
    Engine mEngine;
    SceneObject* mObject = nullptr;
    std::vector<std::string> mHeard;
};

using Heard = std::vector<std::string>;

// Each scripted step takes one frame, so four steps need four frames. The second message names its
// own origin and a sub-frame; the first names none and is reported with the origin of the page,
// the address without its path.
TEST_F(WebViewTest, APageReportsItsEventsInOrderOneStepPerFrame) {
    Fake().AddPage(kSite,
                   {FakeWebStep::Started(), FakeWebStep::Navigate("kelvsports://display?asset-id=A1"),
                    FakeWebStep::Navigate("kelvsports://display?asset-id=A2", "https://ads.test", false),
                    FakeWebStep::Finished(200)});
    WebView* view = MakeRecordedView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->LoadUrl(kSite));
    EXPECT_EQ(view->GetUrl(), "");  // nothing committed yet

    Frames(1);
    EXPECT_EQ(mHeard, Heard{"started"});
    // The address becomes current with the started event, not with the call to LoadUrl.
    EXPECT_EQ(view->GetUrl(), kSite);
    Frames(3);
    EXPECT_EQ(mHeard, (Heard{"started", "message display A1 from https://site.test main",
                             "message display A2 from https://ads.test frame", "finished 200"}));
    // Both messages were cancelled: the page stays where it was.
    const auto record = Fake().GetLastView();
    // The second half of each pair tells whether the navigation was let through.
    ASSERT_EQ(record->mNavigations.size(), 2u);
    EXPECT_FALSE(record->mNavigations[0].second);
    EXPECT_FALSE(record->mNavigations[1].second);
    EXPECT_EQ(view->GetUrl(), kSite);
    // Two views in one frame would still pump the engine once.
    EXPECT_EQ(Fake().GetPumpCount(), 4u);
}

// A load that fails before any answer goes to OnPageError with a negative code, while a 404 is an
// answer and so goes to OnPageFinished. Each page has two steps, hence two frames per load.
TEST_F(WebViewTest, FailuresAndOtherStatusesReachTheirHandlers) {
    Fake().AddPage("https://down.test/",
                   {FakeWebStep::Started(), FakeWebStep::Failed(-1, "Could not connect")});
    Fake().AddPage("https://missing.test/", {FakeWebStep::Started(), FakeWebStep::Finished(404)});
    WebView* view = MakeRecordedView();
    ASSERT_TRUE(view->LoadUrl("https://down.test/"));
    Frames(2);
    ASSERT_TRUE(view->LoadUrl("https://missing.test/"));
    Frames(2);
    EXPECT_EQ(mHeard, (Heard{"started", "error -1 Could not connect", "started", "finished 404"}));
}

TEST_F(WebViewTest, MessageNavigationsAreAlwaysCancelledAndMalformedOnesDropped) {
    WebView* view = MakeRecordedView();
    ASSERT_TRUE(view->LoadUrl(kSite));
    Frames(2);
    // Whatever the first load reported is dropped here, so that the check below sees only what the
    // three navigations cause.
    mHeard.clear();

    // Navigate returns whether the view let the navigation go ahead. The first link has a broken
    // percent escape; the second matches the scheme in spite of its capitals but lacks the two
    // slashes. Both are cancelled although neither can be delivered.
    EXPECT_FALSE(Fake().Navigate("kelvsports://display?asset-id=%zz", "https://site.test"));
    EXPECT_FALSE(Fake().Navigate("KELVSPORTS:display", "https://site.test"));
    EXPECT_TRUE(Fake().Navigate("https://other.test/page", "https://site.test"));
    Frames(1);
    EXPECT_EQ(mHeard, (Heard{"started"}));  // the ordinary navigation only
    EXPECT_EQ(mLog->Count("WebView: dropped a malformed page message"), 2u);
    // The log tells that a message was dropped without quoting the page's own text.
    EXPECT_FALSE(mLog->Contains("%zz"));
}

// A refused scheme leaves the current one in place. Once coachapp is set, a kelvsports link is no
// longer a message: it is let through and OnMessage hears nothing of it.
TEST_F(WebViewTest, TheMessageSchemeComesFromTheSettingAndRefusesBrowserSchemes) {
    EXPECT_FALSE(WebView::SetMessageScheme("https"));
    EXPECT_EQ(WebView::GetMessageScheme(), "kelvsports");
    ASSERT_TRUE(WebView::SetMessageScheme("coachapp"));
    WebView* view = MakeRecordedView();
    EXPECT_TRUE(Fake().Navigate("kelvsports://display?asset-id=A1", "https://site.test"));
    EXPECT_FALSE(Fake().Navigate("coachapp://display?asset-id=A2", "https://site.test"));
    Frames(1);
    EXPECT_EQ(mHeard, (Heard{"message display A2 from https://site.test main"}));
    ASSERT_NE(view, nullptr);
}

TEST_F(WebViewTest, OnlyHttpAndHttpsAddressesAndPlainBundledPageNamesLoad) {
    WebView* view = MakeRecordedView();
    for (const char* address : {"javascript:alert(1)", "file:///etc/passwd", "kelvsports://display", "",
                                "ftp://x.test/", "https://site.test/a b"}) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(view->LoadUrl(address));
    }
    // Refused addresses stop in the component, so the native view has seen no load at all.
    EXPECT_TRUE(Fake().GetLastView()->mLoads.empty());

    // Creating the nested folder also creates resources, which the second file below is written
    // into. That file really exists, so "../secret.html" is refused for its form and not because
    // nothing is there.
    const std::string pages = mEnvironment.Folder() / "resources/WebPages";
    std::filesystem::create_directories(pages);
    ASSERT_TRUE(storage::Files::WriteTextAtomic(pages + "/CoachesPage.html", "<html></html>"));
    ASSERT_TRUE(storage::Files::WriteTextAtomic(mEnvironment.Folder() / "resources/secret.html", "x"));
    for (const char* name : {"../secret.html", "WebPages/CoachesPage.html", "Missing.html", "", ".."}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(view->LoadLocalPage(name));
    }
    ASSERT_TRUE(view->LoadLocalPage("CoachesPage.html"));
    const auto& loads = Fake().GetLastView()->mLoads;
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].rfind("file:///", 0), 0u);
    EXPECT_NE(loads[0].find("/WebPages/CoachesPage.html"), std::string::npos);
}

// Text with a line break, empty text and text one byte over the limit are refused and change
// nothing. An accepted value reaches the native view at once, while the default stays readable as
// the base for building another. The first load locks the value.
TEST_F(WebViewTest, TheUserAgentIsSetBeforeTheFirstLoadOnly) {
    WebView* view = MakeRecordedView();
    const std::string base = view->GetDefaultUserAgent();
    EXPECT_EQ(base, FakeWebEngine::kDefaultUserAgent);
    EXPECT_EQ(view->GetUserAgent(), base);
    EXPECT_FALSE(view->SetUserAgent(base + "\r\nX-Injected: 1"));
    EXPECT_FALSE(view->SetUserAgent(""));
    EXPECT_FALSE(view->SetUserAgent(std::string(WebView::kMaxUserAgentBytes + 1, 'a')));
    ASSERT_TRUE(view->SetUserAgent(base + " KELVBrowser/1.0-2.15"));
    EXPECT_EQ(Fake().GetLastView()->mUserAgent, base + " KELVBrowser/1.0-2.15");
    EXPECT_EQ(view->GetDefaultUserAgent(), base);

    ASSERT_TRUE(view->LoadUrl(kSite));
    EXPECT_FALSE(view->SetUserAgent("Other/1.0"));
    EXPECT_EQ(view->GetUserAgent(), base + " KELVBrowser/1.0-2.15");
}

// A negative height is stored as zero, in the view and natively alike. ToTopDown measures from the
// window's top edge instead of its bottom: 720 - (101 + 619) = 0.
TEST_F(WebViewTest, FrameAndMediaSwitchesReachTheNativeView) {
    WebView* view = MakeRecordedView();
    view->SetFrame({0, 100, 1280, -5});
    view->SetAllowsAutoplayWithoutUserGesture(true);
    view->SetAllowsInlineMediaPlayback(true);
    const auto record = Fake().GetLastView();
    EXPECT_EQ(record->mFrame, (WebViewFrame{0, 100, 1280, 0}));
    EXPECT_EQ(view->GetFrame(), record->mFrame);
    EXPECT_TRUE(record->mAutoplayWithoutUserGesture);
    EXPECT_TRUE(record->mInlineMediaPlayback);
    // A 1280 x 619 view at the top of a 720-pixel window starts at row 101 from the bottom.
    EXPECT_EQ((WebViewFrame{0, 101, 1280, 619}.ToTopDown(720)), (WebViewFrame{0, 0, 1280, 619}));
}

// Opacity moves by elapsed time / 0.4, so 0.2 s gives 0.5. Hiding for 0.1 s takes it from 1 to
// 0.75, and showing again for 0.1 s brings it back to 1. The native view is made visible before
// the fade in starts and hidden only when the fade out has ended.
TEST_F(WebViewTest, ShowAndHideFadeOverPointFourSecondsOfUnscaledTime) {
    WebView* view = MakeRecordedView();
    const auto record = Fake().GetLastView();
    EXPECT_FALSE(record->mVisible);
    Time::SetTimeScale(0.f);  // a paused game does not freeze the fade

    view->Show();
    EXPECT_TRUE(view->IsShown());
    EXPECT_TRUE(record->mVisible);
    EXPECT_FLOAT_EQ(record->mOpacity, 0.f);
    mEngine.Step(0.2f);
    EXPECT_NEAR(record->mOpacity, 0.5f, 1e-4f);
    mEngine.Step(0.2f);
    EXPECT_FLOAT_EQ(record->mOpacity, 1.f);

    view->Hide();
    mEngine.Step(0.1f);
    EXPECT_NEAR(record->mOpacity, 0.75f, 1e-4f);
    EXPECT_TRUE(record->mVisible);  // still fading out
    view->Show();                   // turns round from where it is
    mEngine.Step(0.1f);
    EXPECT_FLOAT_EQ(record->mOpacity, 1.f);
    view->Hide();
    // Two steps of 0.25 s overshoot the 0.4 s fade; the opacity must stop at 0 and not go below
    // it.
    mEngine.Step(0.25f);
    mEngine.Step(0.25f);
    EXPECT_FLOAT_EQ(record->mOpacity, 0.f);
    EXPECT_FALSE(record->mVisible);
}

// Both changes show on the native view without a frame in between. The four frames first let the
// fade in finish.
TEST_F(WebViewTest, AnInactiveObjectTakesTheNativeViewOffTheScreen) {
    WebView* view = MakeRecordedView();
    const auto record = Fake().GetLastView();
    view->Show();
    Frames(4);
    mObject->SetActive(false);
    EXPECT_FALSE(record->mVisible);
    mObject->SetActive(true);
    EXPECT_TRUE(record->mVisible);
}

// Destroying the view from inside its own handler must drop the second message and the pending
// snapshot. The handler captures locals by reference, so they have to outlive the frames stepped
// below.
TEST_F(WebViewTest, DestroyNowRemovesTheNativeViewAtOnceAndSilencesEveryHandler) {
    WebView* view = MakeRecordedView();
    Ref<WebView> ref = view->GetRef<WebView>();
    const auto record = Fake().GetLastView();
    // Two messages wait for delivery; the first handler destroys the view.
    view->OnMessage = [&](const WebMessage& m) {
        mHeard.push_back(m.mCommand);
        view->DestroyNow();
        EXPECT_TRUE(record->mDestroyed);  // at once, not at the end of the frame
    };
    Fake().Navigate("kelvsports://logout", "https://site.test");
    Fake().Navigate("kelvsports://scratchpad", "https://site.test");
    bool snapshotCalled = false;
    ASSERT_TRUE(view->RequestSnapshot([&](std::shared_ptr<Texture>) { snapshotCalled = true; }));
    Frames(3);
    EXPECT_EQ(mHeard, Heard{"logout"});
    EXPECT_FALSE(snapshotCalled);
    EXPECT_FALSE(ref);  // the component went at the end of that frame
    EXPECT_EQ(Fake().GetLiveViewCount(), 0u);
    EXPECT_FALSE(record->mVisible);
}

// No frame is stepped here, so the component itself is still there and the pointer stays usable.
// The values passed would be accepted by a live view, which leaves the missing native view as the
// reason for each refusal.
TEST_F(WebViewTest, CallsAfterDestroyNowDoNothing) {
    WebView* view = MakeRecordedView();
    view->DestroyNow();
    EXPECT_FALSE(view->HasNativeView());
    EXPECT_FALSE(view->LoadUrl(kSite));
    EXPECT_FALSE(view->SetUserAgent("x"));
    EXPECT_FALSE(view->RequestSnapshot([](std::shared_ptr<Texture>) {}));
    view->Show();
    EXPECT_FALSE(view->IsShown());
    EXPECT_EQ(view->GetUrl(), "");
    EXPECT_TRUE(Fake().GetLastView()->mLoads.empty());
}

TEST_F(WebViewTest, DestroyingTheObjectDestroysTheNativeView) {
    MakeRecordedView();
    SceneObject::Destroy(mObject);
    Frames(1);
    EXPECT_TRUE(Fake().GetLastView()->mDestroyed);
}

// The callback never runs inside RequestSnapshot. A snapshot that yields no image still calls
// back, with null; the call count tells that case from a callback that never came.
TEST_F(WebViewTest, SnapshotsArriveInALaterFrame) {
    auto image = Texture::Create(4, 2);
    image->SetPixel(0, 0, Color32(255, 0, 0));
    Fake().SetSnapshotImage(image);
    WebView* view = MakeRecordedView();
    std::shared_ptr<Texture> got;
    int calls = 0;
    ASSERT_TRUE(view->RequestSnapshot([&](std::shared_ptr<Texture> t) {
        got = std::move(t);
        ++calls;
    }));
    EXPECT_EQ(calls, 0);
    Frames(1);
    ASSERT_EQ(calls, 1);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->GetWidth(), 4);
    EXPECT_EQ(got->GetPixel(0, 0), Color32(255, 0, 0));
    EXPECT_NE(got.get(), image.get());  // the caller may paint on its copy

    Fake().SetSnapshotImage(nullptr);
    ASSERT_TRUE(view->RequestSnapshot([&](std::shared_ptr<Texture> t) {
        got = std::move(t);
        ++calls;
    }));
    Frames(1);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(got, nullptr);
}

// The exception is caught for each event on its own and logged with its text. The message sent
// before the load and the one scripted after the throwing event both arrive.
TEST_F(WebViewTest, AHandlerThatThrowsDoesNotLoseTheEventsAfterIt) {
    WebView* view = MakeRecordedView();
    view->OnPageStarted = [] { throw std::runtime_error("boom"); };
    Fake().AddPage(kSite, {FakeWebStep::Started(), FakeWebStep::Navigate("kelvsports://scratchpad")});
    Fake().Navigate("kelvsports://logout", "https://site.test");
    ASSERT_TRUE(view->LoadUrl(kSite));
    Frames(2);
    EXPECT_EQ(mHeard, (Heard{"message logout  from https://site.test main",
                             "message scratchpad  from https://site.test main"}));
    EXPECT_TRUE(mLog->Contains("WebView: an event handler failed [boom]"));
}

// After a refusal the object must not keep a component without a native view, so the component is
// looked for again one frame later.
TEST_F(WebViewTest, AnEngineThatMakesNoViewGivesNoComponent) {
    Fake().SetRefuseViews(true);
    EXPECT_EQ(WebView::AddTo(*mObject), nullptr);
    Frames(1);
    EXPECT_EQ(mObject->GetComponent<WebView>(), nullptr);
    EXPECT_TRUE(mLog->Contains("WebView.AddTo: the web engine [fake] made no view"));
}

}  // namespace
}  // namespace kelv
