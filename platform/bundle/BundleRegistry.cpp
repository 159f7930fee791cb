/*
 * Loads bundles from files, folders or memory and keeps the loaded ones in a single list. The
 * loading paths all end in Add, which refuses failed parses and names already taken before it
 * extends the list. An asynchronous load does only its reading and parsing on a worker thread; the
 * bundle is added when Result() is called, on the caller's thread. A request refers back to its
 * registry, so the registry must still exist at that first call. Unloading releases a bundle's
 * loaded objects before the list lets go of it.
 */
#include "platform/bundle/BundleRegistry.h"

#include <algorithm>
#include <cerrno>

#include "platform/bundle/SafePath.h"
#include "platform/log/Log.h"
#include "platform/storage/Files.h"

namespace kelv::bundle {

// Uses no registry state, which is why a worker thread can run it as well as LoadFromFile.
BundleError ReadBundleFile(const std::filesystem::path& path, std::unique_ptr<Bundle>& out,
                           std::string& message) {
    out.reset();
    Bytes bytes;
    const storage::FileStatus status =
        storage::Files::ReadAll(path.string(), bytes, BundleLimits::maxBundleBytes);
    if (!status) {
        message = status.error;
        // ENOTDIR means that a part of the path is not a folder, so there is no such file either.
        if (status.errorNumber == ENOENT || status.errorNumber == ENOTDIR) return BundleError::FileNotFound;
        if (status.errorNumber == EFBIG) return BundleError::TooLarge;
        return BundleError::ReadFailed;
    }
    const BundleError error = Bundle::Parse(std::move(bytes), out, message);
    // Parse knows nothing of the path, so it is appended here, giving for example "Bundle payloads
    // do not fill the file [a/b]".
    if (error != BundleError::None) message = Format("{0} [{1}]", message, path.string());
    return error;
}

// ---- BundleLoadRequest ----------------------------------------------------------------------

bool BundleLoadRequest::IsDone() const {
    // mTaken is tested first because get() leaves the future without a state, and waiting on it
    // then is not allowed. The zero timeout only polls.
    return mTaken || mWork.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// The first call takes the worker's outcome and stores the result; later calls return the stored
// one, since a future can be read only once.
const BundleLoadResult& BundleLoadRequest::Result() {
    if (!mTaken) {
        Parsed parsed = mWork.get();  // blocks when called before IsDone()
        mTaken = true;
        // A name clash is decided here, not when the load began. Of two requests for bundles of
        // one name, the one whose Result() is called first gets in.
        mResult = mRegistry.Add(parsed.error, std::move(parsed.message), std::move(parsed.bundle));
    }
    return mResult;
}

BundleLoadRequest::~BundleLoadRequest() {
    // The future is no longer valid once Result() has taken it, so this waits only for a load
    // nobody collected.
    if (mWork.valid()) mWork.wait();  // the worker owns nothing of ours, but finishes first
}

// ---- BundleRegistry -------------------------------------------------------------------------

BundleRegistry::~BundleRegistry() { UnloadAll(); }

BundleLoadResult BundleRegistry::Add(BundleError error, std::string message, std::unique_ptr<Bundle> bundle) {
    BundleLoadResult result;
    if (error != BundleError::None || !bundle) {
        // A missing bundle without an error becomes Damaged, so a result without a bundle does not
        // pass for a success.
        result.error = error == BundleError::None ? BundleError::Damaged : error;
        result.message = std::move(message);
        return result;
    }
    // Compares the name stored inside the bundle, so the same file under two file names still
    // counts as loaded already.
    if (Find(bundle->Name())) {
        result.error = BundleError::AlreadyLoaded;
        result.message = Format("A bundle named [{0}] is loaded already", bundle->Name());
        return result;
    }
    std::shared_ptr<Bundle> shared(std::move(bundle));
    mBundles.push_back(shared);
    result.bundle = Ref<Bundle>(shared);
    return result;
}

BundleLoadResult BundleRegistry::LoadFromFile(const std::filesystem::path& path) {
    std::unique_ptr<Bundle> bundle;
    std::string message;
    const BundleError error = ReadBundleFile(path, bundle, message);
    return Add(error, std::move(message), std::move(bundle));
}

BundleLoadResult BundleRegistry::LoadFromFolder(const std::filesystem::path& folder,
                                                std::string_view fileName) {
    // The name is checked by itself before it is joined to the folder, and the resolved path, not
    // the raw name, is what gets opened.
    if (!IsSafeBaseName(fileName)) {
        return BundleLoadResult{nullptr, BundleError::InvalidName,
                                "Bundle file name refused: not a plain file name"};
    }
    const auto path = ResolveInside(folder, fileName);
    if (!path) {
        return BundleLoadResult{nullptr, BundleError::InvalidName,
                                Format("Bundle file [{0}] refused: it leads out of its folder", fileName)};
    }
    return LoadFromFile(*path);
}

BundleLoadResult BundleRegistry::LoadFromMemory(Bytes bytes) {
    std::unique_ptr<Bundle> bundle;
    std::string message;
    const BundleError error = Bundle::Parse(std::move(bytes), bundle, message);
    return Add(error, std::move(message), std::move(bundle));
}

std::shared_ptr<BundleLoadRequest> BundleRegistry::LoadFromFileAsync(const std::filesystem::path& path) {
    std::shared_ptr<BundleLoadRequest> request(new BundleLoadRequest(*this));
    // The path is captured by copy, because the caller's may be gone before the worker reads it.
    request->mWork = std::async(std::launch::async, [path] {
        BundleLoadRequest::Parsed parsed;
        parsed.error = ReadBundleFile(path, parsed.bundle, parsed.message);
        return parsed;
    });
    return request;
}

std::shared_ptr<BundleLoadRequest> BundleRegistry::LoadFromMemoryAsync(Bytes bytes) {
    std::shared_ptr<BundleLoadRequest> request(new BundleLoadRequest(*this));
    // Without mutable the captured bytes would be const, and std::move would copy the whole
    // buffer.
    request->mWork = std::async(std::launch::async, [bytes = std::move(bytes)]() mutable {
        BundleLoadRequest::Parsed parsed;
        parsed.error = Bundle::Parse(std::move(bytes), parsed.bundle, parsed.message);
        return parsed;
    });
    return request;
}

std::vector<Ref<Bundle>> BundleRegistry::LoadedBundles() const {
    std::vector<Ref<Bundle>> list;
    list.reserve(mBundles.size());
    for (const auto& bundle : mBundles) list.emplace_back(bundle);
    return list;
}

std::vector<std::string> BundleRegistry::LoadedBundleNames() const {
    std::vector<std::string> names;
    names.reserve(mBundles.size());
    for (const auto& bundle : mBundles) names.push_back(bundle->Name());
    return names;
}

// Add lets no name in twice, so the first match is the only one.
Ref<Bundle> BundleRegistry::Find(std::string_view name) const {
    for (const auto& bundle : mBundles) {
        if (bundle->Name() == name) return Ref<Bundle>(bundle);
    }
    return nullptr;
}

// Matches by object, not by name. An empty reference, or a bundle this registry does not hold,
// gives false and changes nothing.
bool BundleRegistry::Unload(const Ref<Bundle>& bundle) {
    Bundle* target = bundle.Get();
    if (!target) return false;
    const auto found = std::find_if(mBundles.begin(), mBundles.end(),
                                    [&](const std::shared_ptr<Bundle>& b) { return b.get() == target; });
    if (found == mBundles.end()) return false;
    (*found)->ReleaseLoadedObjects();
    // Comes after the release above, since erasing may destroy the bundle.
    mBundles.erase(found);
    return true;
}

void BundleRegistry::UnloadAll() {
    for (const auto& bundle : mBundles) bundle->ReleaseLoadedObjects();
    mBundles.clear();
}

}  // namespace kelv::bundle
