/*
 * Keeps one engine slot for the process and supplies the null engine that fills it. Current puts a
 * null engine into an empty slot and hands out shares of it until Install replaces it.
 * PumpOncePerFrame runs an engine's Pump only when the generation or frame differs from the last
 * pair it recorded.
 */
#include "platform/web/WebEngine.h"

#include "platform/web/CookieStore.h"

namespace kelv {

namespace {

std::shared_ptr<WebEngine>& InstalledEngine() {
    static std::shared_ptr<WebEngine> engine;
    return engine;
}

class NullWebViewBackend final : public WebViewBackend {
public:
    std::string GetDefaultUserAgent() const override { return "Mozilla/5.0 (X11; Linux x86_64)"; }
    void SetUserAgent(const std::string&) override {}
    void SetAllowsAutoplayWithoutUserGesture(bool) override {}
    void SetAllowsInlineMediaPlayback(bool) override {}
    void SetFrame(const WebViewFrame&) override {}
    void SetVisible(bool) override {}
    void SetOpacity(float) override {}
    void Load(const std::string& address) override { mAddress = address; }
    std::string GetAddress() const override { return mAddress; }
    // The callback is dropped uncalled, so a caller must not wait for an answer from this back
    // end.
    void RequestSnapshot(WebSnapshotCallback) override {}

private:
    std::string mAddress;
};

class NullWebEngine final : public WebEngine {
public:
    std::string GetName() const override { return "null"; }
    std::unique_ptr<WebViewBackend> CreateView(WebViewBackendListener&) override {
        return std::make_unique<NullWebViewBackend>();
    }
    void Pump() override {}
    bool ClearCookies() override { return CookieStore::ClearFile(); }
    bool SetCookie(const WebCookie& cookie) override { return CookieStore::SetInFile(cookie); }
};

}  // namespace

void WebEngine::PumpOncePerFrame(uint64_t sceneEngineGeneration, uint64_t frame) {
    // The first call may be for generation 0 and frame 0, which equals the initial fields;
    // mPumpedOnce still lets it pump.
    if (mPumpedOnce && mPumpedGeneration == sceneEngineGeneration && mPumpedFrame == frame) return;
    // Recorded before Pump runs, so a nested call for the same frame returns at once.
    mPumpedOnce = true;
    mPumpedGeneration = sceneEngineGeneration;
    mPumpedFrame = frame;
    Pump();
}

std::shared_ptr<WebEngine> WebEngine::Current() {
    std::shared_ptr<WebEngine>& engine = InstalledEngine();
    if (!engine) engine = CreateNullWebEngine();
    return engine;
}

void WebEngine::Install(std::shared_ptr<WebEngine> engine) { InstalledEngine() = std::move(engine); }

std::shared_ptr<WebEngine> CreateNullWebEngine() { return std::make_shared<NullWebEngine>(); }

}  // namespace kelv
