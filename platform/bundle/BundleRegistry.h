#pragma once
// The bundles the app has loaded. A bundle is loaded from a file or from bytes in memory, at once
// or in the background, is found by its name, and is unloaded together with every object loaded
// from it. Bundle names are unique among the loaded bundles: loading a second bundle of a loaded
// name is refused (AlreadyLoaded), so a look-up by name is never ambiguous.
//
// Main thread only, like the managers above it. A background load reads and checks its bytes on a
// worker thread; the bundle joins the registry when the main thread takes the request's result.

#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bundle/Bundle.h"

namespace kelv::bundle {

struct BundleLoadResult {
    Ref<Bundle> bundle;  // empty on failure
    BundleError error = BundleError::None;
    std::string message;  // empty on success; never holds a secret or payload

    explicit operator bool() const { return error == BundleError::None; }
};

class BundleRegistry;

// A load running in the background. Poll IsDone() once per frame; then Result() adds the bundle
// to the registry (on its first call; later calls return the same result). The registry that made
// the request must outlive it.
class BundleLoadRequest {
public:
    bool IsDone() const;
    const BundleLoadResult& Result();
    ~BundleLoadRequest();

private:
    friend class BundleRegistry;
    struct Parsed {
        BundleError error = BundleError::None;
        std::string message;
        std::unique_ptr<Bundle> bundle;
    };
    explicit BundleLoadRequest(BundleRegistry& registry) : mRegistry(registry) {}

    BundleRegistry& mRegistry;
    std::future<Parsed> mWork;
    bool mTaken = false;
    BundleLoadResult mResult;
};

class BundleRegistry {
public:
    BundleRegistry() = default;
    BundleRegistry(const BundleRegistry&) = delete;
    BundleRegistry& operator=(const BundleRegistry&) = delete;
    ~BundleRegistry();

    // ---- loading ----------------------------------------------------------------------------
    // A bundle file at a path the caller trusts (the build, the packer, tests).
    BundleLoadResult LoadFromFile(const std::filesystem::path& path);
    // A bundle file of a folder by its file name, which may come from outside: a name that is not
    // a safe base name, or a path that leaves the folder through a link, is refused (InvalidName).
    BundleLoadResult LoadFromFolder(const std::filesystem::path& folder, std::string_view fileName);
    BundleLoadResult LoadFromMemory(Bytes bytes);

    std::shared_ptr<BundleLoadRequest> LoadFromFileAsync(const std::filesystem::path& path);
    std::shared_ptr<BundleLoadRequest> LoadFromMemoryAsync(Bytes bytes);

    // ---- the loaded bundles -----------------------------------------------------------------
    // In the order they were loaded.
    std::vector<Ref<Bundle>> LoadedBundles() const;
    std::vector<std::string> LoadedBundleNames() const;
    // The loaded bundle of exactly this name, or empty.
    Ref<Bundle> Find(std::string_view name) const;
    size_t Count() const { return mBundles.size(); }

    // ---- unloading --------------------------------------------------------------------------
    // Removes the bundle and drops every object loaded from it: every Ref to the bundle or to one
    // of its objects reads empty afterwards. False when the bundle is not (or no longer) loaded.
    bool Unload(const Ref<Bundle>& bundle);
    void UnloadAll();

private:
    friend class BundleLoadRequest;
    BundleLoadResult Add(BundleError error, std::string message, std::unique_ptr<Bundle> bundle);

    std::vector<std::shared_ptr<Bundle>> mBundles;
};

// Reads a bundle file (at most BundleLimits::maxBundleBytes) and checks it, without registering it.
BundleError ReadBundleFile(const std::filesystem::path& path, std::unique_ptr<Bundle>& out,
                           std::string& message);

}  // namespace kelv::bundle
