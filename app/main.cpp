// kelvsports: reads its command line and settings, opens the back ends, registers the scenes and
// runs the frame loop from the splash scene until the engine's quit sequence has run.
//
// Exit status: 0 after a normal quit; 2 for a bad command line, settings that cannot be used, or a
// data folder or log file that cannot be opened (nothing is written then).

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/AppScenes.h"
#include "app/CommandLine.h"
#include "app/Desktop.h"
#include "app/InitializationSteps.h"
#include "content/BuiltResources.h"
#include "core/AppEnvironment.h"
#include "core/ApplicationManager.h"
#include "core/AssetBundleManager.h"
#include "core/EncryptionKeyManager.h"
#include "core/StorageManager.h"
#include "core/URIManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/input/Input.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/storage/DataFolders.h"
#include "platform/storage/Settings.h"
#include "platform/web/WebEngine.h"
#include "platform/web/WebView.h"
#include "play/XMLContainerSources.h"

namespace kelv {
namespace {

constexpr int kExitBadStart = 2;
constexpr float kFixedStepSeconds = 1.f / 60.f;

std::atomic<bool> gQuitSignalled{false};

extern "C" void OnQuitSignal(int) { gQuitSignalled = true; }

// Reads the settings and hands the server hosts on. Answers false after logging why; nothing is
// written either way.
bool ApplySettings(const AppOptions& options, storage::Settings& settings) {
    const auto sources =
        storage::SettingsSources::Standard(options.settingsFile, KELV_GENERATED_SETTINGS);
    const storage::SettingsLoadResult loaded =
        storage::Settings::Load(sources, settings, storage::SettingsCheck::App);
    if (!loaded) {
        Log::Error(loaded.error);
        return false;
    }
    std::string error;
    if (!URIManager::SetHosts(settings.mDevelopmentHost, settings.mTestHost, settings.mProductionHost,
                              error)) {
        Log::Error(Format("Settings file [{0}], field [hosts]: {1}", loaded.path, error));
        return false;
    }
    Log::Info(Format("Settings read from [{0}]", loaded.path));
    return true;
}

// Hands the managers what they reach through seams rather than through each other: the settings
// (keys and the local-file password), the registry's view of the content bundles, and the key that
// encrypted documents are read with.
void WireManagers(const storage::Settings& settings) {
    AppEnvironment::SetSettings(settings);
    WebView::SetMessageScheme(settings.mWebMessageScheme);
    StorageManager::SetContentLookup(AssetBundleManager::CreateStorageContentLookup());
    XMLContainerSources::SetLocalStorageKeySource([](std::array<uint8_t, 16>& key) {
        EncryptionKeyManager* keys = EncryptionKeyManager::Instance();
        const EncryptionKey* found = nullptr;
        if (!keys || keys->GetKey(EncryptionKeyManager::GetDefaultLocalStorageResident128BitKeyID(), found) !=
                         EncryptionKeyManager::ErrorEnum::None) {
            return false;
        }
        const auto* bytes = found ? found->GetKey() : nullptr;
        if (!bytes || bytes->size() != key.size()) return false;
        std::copy(bytes->begin(), bytes->end(), key.begin());
        return true;
    });
}

int Run(const AppOptions& options) {
    if (!options.logFile.empty() && !Log::AddFileSink(options.logFile)) {
        Log::Error(Format("The log file [{0}] cannot be opened", options.logFile));
        return kExitBadStart;
    }
    if (!options.dataDir.empty()) storage::DataFolders::SetPersistentDataPath(options.dataDir);
    storage::DataFolders::SetResourcesPath(options.resourcesDir.empty() ? std::string(content::kBuiltResourcesFolder)
                                                                          : options.resourcesDir);

    storage::Settings settings;
    if (!ApplySettings(options, settings)) return kExitBadStart;
    WireManagers(settings);

    if (const storage::FileStatus data = storage::DataFolders::PreparePersistentDataPath(); !data) {
        Log::Error(Format("The data folder cannot be used: {0}", data.error));
        return kExitBadStart;
    }

    // [desktop] The window, unless --headless or no display opens (then the run is headless, and
    // the log says why). --headless also runs as fast as it can instead of in real time.
    std::unique_ptr<DesktopWindow> window = OpenDesktopWindow(options);
    // Headless runs use the null sound device; otherwise OpenAL Soft, falling back to the null
    // device (with one log line) when no sound device opens.
    std::unique_ptr<AudioDevice> audio =
        options.headless ? AudioDevice::OpenNull() : AudioDevice::Open(AudioBackendKind::OpenAl);

    Engine engine;
    engine.OnSceneLoaded = [](const std::string& name) { Log::Info("Scene loaded: " + name); };
    RegisterScenesAndTemplates(engine);
    RegisterInitializationSteps();

    std::signal(SIGINT, OnQuitSignal);
    std::signal(SIGTERM, OnQuitSignal);

    if (!engine.LoadSceneImmediately(ApplicationManager::GetSceneNameFromIdentifier(
            ApplicationManager::SceneIdentifierEnum::SplashScene))) {
        Log::Error("The splash scene is not registered");
        return kExitBadStart;
    }

    using Clock = std::chrono::steady_clock;
    const auto frameLength =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFixedStepSeconds));
    auto nextFrame = Clock::now();
    bool running = true;
    while (running) {
        if (!engine.IsQuitRequested()) {
            const bool timeIsUp = options.quitAfter && Time::UnscaledTimeSinceStart() >= *options.quitAfter;
            if (timeIsUp || gQuitSignalled) {
                Log::Info(timeIsUp ? "Quitting: the run time given with --quit-after is over"
                                   : "Quitting: signal");
                engine.RequestQuit();
            }
        }
        if (window) PumpDesktopWindow(*window, engine);  // [desktop]
        Input::BeginFrame();
        // Cookie changes run through the web engine even while no view is alive.
        WebEngine::Current()->PumpOncePerFrame(engine.GetGeneration(), Time::FrameCount());
        running = engine.Step(kFixedStepSeconds);
        if (audio) audio->Update(Time::UnscaledDeltaTime());
        if (window && running) DrawDesktopWindow(*window);  // [desktop]
        if (!options.headless) {
            nextFrame += frameLength;
            const auto now = Clock::now();
            if (nextFrame < now) nextFrame = now;  // a stall is not made up for
            std::this_thread::sleep_until(nextFrame);
        }
    }
    Log::Info("Quit");
    return 0;
}

}  // namespace
}  // namespace kelv

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    const auto options = kelv::ParseCommandLine(arguments, error);
    if (!options) {
        std::fprintf(stderr, "kelvsports: %s\n%s", error.c_str(), kelv::UsageText().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(kelv::UsageText().c_str(), stdout);
        return 0;
    }
    return kelv::Run(*options);
}
