// The WebKitGTK engine against pages served on loopback. Built where the engine is; runs only with a
// display (xvfb-run), since GTK needs one.

#if KELV_TEST_WEBKIT

#include "WebTestSupport.h"
#include "platform/scene/Engine.h"
#include "platform/storage/Files.h"
#include "platform/web/CookieStore.h"
#include "platform/web/WebView.h"
#include "platform/web/webkit/WebKitWebEngine.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

// GTK, fontconfig and WebKit keep process-wide allocations until exit by design.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this function by its unmangled name at run time. Each line is a pattern,
    // and a leak is hidden when a frame of its allocation stack matches one, so a leak in our own
    // code called from these libraries can be hidden too.
    return "leak:libfontconfig.so\n"
           "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libgio-2.0.so\n"
           "leak:libgtk-3.so\n"
           "leak:libgdk-3.so\n"
           "leak:libcairo.so\n"
           "leak:libpango\n"
           "leak:libharfbuzz.so\n"
           "leak:libjavascriptcoregtk-4.1.so\n"
           "leak:libwebkit2gtk-4.1.so\n"
           "leak:libdbus-1.so\n";
}

namespace kelv {
namespace {

using namespace std::chrono_literals;

// Runs real pages through one WebKit engine shared by the whole suite, while each test gets its
// own scene engine and container object. Two loopback servers act as two origins. Their pages
// navigate to kelvsports addresses, which arrive as messages through the view's callbacks while
// the test keeps pumping frames.
class WebKitEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Returning here leaves sWebKit null, which makes SetUp skip each test.
        if (std::getenv("DISPLAY") == nullptr) return;
        sFolder = new testing::TempFolder();
        // The data folder is in place before the engine is made, so that storage set up during its
        // creation uses the temporary folder.
        storage::DataFolders::SetPersistentDataPath(*sFolder / "data");
        std::string whyNot;
        sWebKit = CreateWebKitWebEngine({}, whyNot);
        ASSERT_NE(sWebKit, nullptr) << whyNot;

        sSite = new httplib::Server();
        sOther = new httplib::Server();
        // Both ports must be known before the routes are added, because the /app page has the
        // other server's port written into it. The same host on two ports gives two different
        // origins.
        sSitePort = sSite->bind_to_any_port("127.0.0.1");
        sOtherPort = sOther->bind_to_any_port("127.0.0.1");
        const std::string other = "http://127.0.0.1:" + std::to_string(sOtherPort);
        // The address is captured by value because the handler runs on a server thread long after
        // this function has returned. The page sends its message 200 ms after its load event,
        // which itself waits for the iframe.
        sSite->Get("/app", [other](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body><iframe src='" + other +
                                "/frame'></iframe><script>"
                                "window.addEventListener('load', function () {"
                                "  setTimeout(function () {"
                                "    location.href = 'kelvsports://login?status=success&token=T%2B1';"
                                "  }, 200);"
                                "});</script></body></html>",
                            "text/html");
        });
        // Sends back what the page sees as its user agent and cookies. Encoding both keeps a "&",
        // "=" or space in them from breaking the message's own query.
        sSite->Get("/echo", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                "<script>location.href = 'kelvsports://echo?ua=' + encodeURIComponent(navigator.userAgent)"
                " + '&cookie=' + encodeURIComponent(document.cookie);</script>",
                "text/html");
        });
        sOther->Get("/frame", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<script>location.href = 'kelvsports://display?asset-id=FRAME';</script>",
                            "text/html");
        });
        // listen_after_bind blocks until the server is stopped, so each server needs its own
        // thread. The routes are all added before the threads start.
        sThreads.emplace_back([] { sSite->listen_after_bind(); });
        sThreads.emplace_back([] { sOther->listen_after_bind(); });
    }
    static void TearDownTestSuite() {
        // The order matters: stop makes the listen calls return, join then waits for the threads,
        // and only after that can the servers they use be deleted. The null checks cover a run
        // without a display, where nothing was made.
        if (sSite) sSite->stop();
        if (sOther) sOther->stop();
        for (auto& t : sThreads) t.join();
        sThreads.clear();
        delete sSite;
        delete sOther;
        sSite = sOther = nullptr;
        // Takes the engine out of global use only; sWebKit still holds a reference to it.
        WebEngine::Install(nullptr);
        storage::DataFolders::Reset();
        delete sFolder;
        sFolder = nullptr;
        // The engine stays: GTK cannot be made twice in one process.
    }
    void SetUp() override {
        if (!sWebKit) GTEST_SKIP() << "no display";
        // Set again for each test, so that a path changed or reset by other tests in the process
        // does not carry over.
        storage::DataFolders::SetPersistentDataPath(*sFolder / "data");
        WebEngine::Install(sWebKit);
        mObject = SceneObject::Create("WebViewContainer");
    }

    std::string Site(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(sSitePort) + path;
    }

    // One frame as the app's loop runs it: the web engine is pumped whether or not a view is alive.
    void Frame() {
        // The step is a fixed 16 ms whatever real time has passed, so scene time can run faster
        // than the clock in the loops below, which sleep 2 ms a turn.
        mEngine.Step(0.016f);
        sWebKit->PumpOncePerFrame(mEngine.GetGeneration(), Time::FrameCount());
    }
    // Frames of real time until `done` holds or ten seconds pass.
    bool RunUntil(const std::function<bool()>& done) {
        // The deadline keeps a page that never answers from hanging the suite: the result is then
        // false and the caller's assertion fails. The condition is checked after a frame, so at
        // least one frame runs first.
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            Frame();
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }

    // For waits with no condition to test, such as giving a background write time to finish.
    // Frames keep running, since the engine's events are handled by the pump.
    void RunFor(std::chrono::milliseconds time) {
        const auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            Frame();
            std::this_thread::sleep_for(2ms);
        }
    }

    // Static because GTK can be set up only once in a process, so the tests share one engine and
    // one pair of servers. Cookies and other stored data therefore carry over from one test to the
    // next.
    static inline testing::TempFolder* sFolder = nullptr;
    static inline std::shared_ptr<WebEngine> sWebKit;
    static inline httplib::Server* sSite = nullptr;
    static inline httplib::Server* sOther = nullptr;
    static inline int sSitePort = 0;
    static inline int sOtherPort = 0;
    static inline std::vector<std::thread> sThreads;

    Engine mEngine;
    SceneObject* mObject = nullptr;
};

TEST_F(WebKitEngineTest, APageLoadsAndItsMessagesArriveWithTheirFrame) {
    WebView* view = WebView::AddTo(*mObject);
    ASSERT_NE(view, nullptr);
    // The callbacks below hold references to these locals, so the view is destroyed at the end of
    // the test, before they go out of scope.
    std::vector<std::string> heard;
    std::vector<WebMessage> messages;
    view->OnPageStarted = [&] { heard.push_back("started"); };
    view->OnPageFinished = [&](int status) { heard.push_back("finished " + std::to_string(status)); };
    view->OnPageError = [&](int code, const std::string&) {
        heard.push_back("error " + std::to_string(code));
    };
    view->OnMessage = [&](const WebMessage& m) { messages.push_back(m); };
    view->SetFrame({0, 0, 640, 480});
    view->Show();
    ASSERT_TRUE(view->LoadUrl(Site("/app")));

    ASSERT_TRUE(RunUntil([&] { return messages.size() >= 2; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"started", "finished 200"}));
    // The messages are told apart by command and not by position, so the test does not depend on
    // which frame's message arrives first.
    const WebMessage* frame = messages[0].mCommand == "display" ? &messages[0] : &messages[1];
    const WebMessage* main = messages[0].mCommand == "login" ? &messages[0] : &messages[1];
    EXPECT_EQ(main->mCommand, "login");
    // The page sent "T%2B1"; the escape is decoded once and gives a real plus sign.
    EXPECT_EQ(main->GetArgument("token"), "T+1");
    EXPECT_TRUE(main->mFromMainFrame);
    EXPECT_EQ(main->mSenderOrigin, "http://127.0.0.1:" + std::to_string(sSitePort));
    EXPECT_EQ(frame->GetArgument("asset-id"), "FRAME");
    EXPECT_FALSE(frame->mFromMainFrame);
    // A message from a subframe carries no origin, so a receiver cannot tell which site sent it
    // and has only mFromMainFrame to go by.
    EXPECT_EQ(frame->mSenderOrigin, "");
    // The refused message navigations left the page where it was and reported nothing else.
    EXPECT_EQ(view->GetUrl(), Site("/app"));
    EXPECT_EQ(heard.size(), 2u);

    std::shared_ptr<Texture> snapshot;
    // A separate flag, because the callback may deliver a null texture. Waiting on the flag tells
    // a failed snapshot, caught just below, from one that was never answered.
    bool snapped = false;
    ASSERT_TRUE(view->RequestSnapshot([&](std::shared_ptr<Texture> t) {
        snapshot = std::move(t);
        snapped = true;
    }));
    ASSERT_TRUE(RunUntil([&] { return snapped; }));
    ASSERT_NE(snapshot, nullptr);
    EXPECT_EQ(snapshot->GetWidth(), 640);
    EXPECT_EQ(snapshot->GetHeight(), 480);
    view->DestroyNow();
}

TEST_F(WebKitEngineTest, UserAgentAndCookiesReachThePage) {
    // The jar is shared by the suite, so it is emptied first; a leftover cookie would break the
    // exact comparison below.
    ASSERT_TRUE(CookieStore::ClearAll());
    // Set before the view is added, so the cookie has to reach the page from the store and not
    // through a live view.
    ASSERT_TRUE(CookieStore::SetCookie("127.0.0.1", "teamsnap_sso=0"));
    WebView* view = WebView::AddTo(*mObject);
    ASSERT_NE(view, nullptr);
    const std::string agent = view->GetDefaultUserAgent() + " KELVBrowser/1.0-2.15";
    ASSERT_TRUE(view->SetUserAgent(agent));
    std::vector<WebMessage> messages;
    view->OnMessage = [&](const WebMessage& m) { messages.push_back(m); };
    view->SetFrame({0, 0, 320, 240});
    ASSERT_TRUE(view->LoadUrl(Site("/echo")));
    ASSERT_TRUE(RunUntil([&] { return !messages.empty(); }));
    EXPECT_EQ(messages[0].GetArgument("ua"), agent);
    EXPECT_EQ(messages[0].GetArgument("cookie"), "teamsnap_sso=0");
    view->DestroyNow();
    // The engine's own writes of the jar end up user-only, in a user-only folder.
    RunFor(1100ms);
    struct stat st {};
    ASSERT_EQ(::stat(storage::Files::FolderOf(CookieStore::GetFilePath()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The engine may not have written a file at this point, so the mode is checked only if one is
    // there. The folder, by contrast, must exist.
    if (::stat(CookieStore::GetFilePath().c_str(), &st) == 0) EXPECT_EQ(st.st_mode & 0777, 0600u);

    ASSERT_TRUE(CookieStore::ClearAll());
    WebView* second = WebView::AddTo(*mObject);
    // The vector is used again; without clearing it, the wait below would end at once on the first
    // view's message.
    messages.clear();
    second->OnMessage = [&](const WebMessage& m) { messages.push_back(m); };
    second->SetFrame({0, 0, 320, 240});
    RunFor(500ms);  // the clearing is asynchronous
    ASSERT_TRUE(second->LoadUrl(Site("/echo")));
    ASSERT_TRUE(RunUntil([&] { return !messages.empty(); }));
    EXPECT_EQ(messages[0].GetArgument("cookie"), "");
    second->DestroyNow();
}

TEST_F(WebKitEngineTest, AServerThatAnswersWithAnErrorStatusOrNotAtAllIsReported) {
    WebView* view = WebView::AddTo(*mObject);
    std::vector<std::string> heard;
    view->OnPageFinished = [&](int status) { heard.push_back("finished " + std::to_string(status)); };
    view->OnPageError = [&](int, const std::string&) { heard.push_back("error"); };
    view->SetFrame({0, 0, 320, 240});
    // No route matches this path, so the server answers 404. The page still counts as finished,
    // with its status passed on, because an answer did arrive.
    ASSERT_TRUE(view->LoadUrl(Site("/missing")));
    ASSERT_TRUE(RunUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard[0], "finished 404");
    // Emptied so that the next wait ends on the second load's result and not on the 404.
    heard.clear();
    // A port that is bound but never listens refuses every connection.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    // The port is left at 0 from the zeroed struct, which lets the system pick a free one;
    // getsockname then reads back which it was.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // The port is stored in network byte order and must be converted before it is printed. The
    // socket stays open until the wait is over, so no other program can take the port and answer.
    ASSERT_TRUE(view->LoadUrl("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/"));
    ASSERT_TRUE(RunUntil([&] { return !heard.empty(); }));
    EXPECT_EQ(heard[0], "error");
    ::close(socket);
    view->DestroyNow();
}

}  // namespace
}  // namespace kelv

#endif
