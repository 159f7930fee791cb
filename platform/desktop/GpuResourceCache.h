#pragma once
// GpuResourceCache: the GPU copies of resources that live on the CPU (textures, meshes), keyed by
// the resource's identity.
//
// A copy is made the first time a resource is drawn, refreshed when the resource's revision moves,
// and released by the first Sweep after the last owner of the resource let it go. Identity is the
// object, not its address: a new resource that the allocator places where a freed one was gets a
// fresh upload, never the stale copy. A failed upload is remembered per revision, so a picture the
// GPU refuses is not tried (and logged) again every frame.
//
// Single-threaded, like the renderer that owns it; the uploader's calls need the GL context current.

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace kelv {

template <class Resource, class Handle>
class GpuResourceCache {
public:
    // How copies are made. Create answers false when the GPU refuses the resource.
    class Uploader {
    public:
        virtual ~Uploader() = default;
        virtual bool Create(const Resource& resource, Handle& handle) = 0;
        // The resource changed since the handle was made or last updated.
        virtual bool Update(const Resource& resource, Handle& handle) = 0;
        virtual void Release(Handle& handle) = 0;
    };

    explicit GpuResourceCache(Uploader& uploader) : mUploader(uploader) {}
    ~GpuResourceCache() { Clear(); }
    GpuResourceCache(const GpuResourceCache&) = delete;
    GpuResourceCache& operator=(const GpuResourceCache&) = delete;

    // The up-to-date copy of `resource`, or nullptr (no resource, or the upload failed). Valid until
    // the next Sweep or Clear.
    Handle* Get(const std::shared_ptr<const Resource>& resource) {
        if (!resource) return nullptr;
        auto found = mEntries.find(resource.get());
        if (found != mEntries.end() && !SameObject(found->second.owner, resource)) {
            ReleaseEntry(found->second);
            mEntries.erase(found);
            found = mEntries.end();
        }
        if (found == mEntries.end()) {
            Entry entry;
            entry.owner = resource;
            entry.revision = resource->GetRevision();
            entry.valid = mUploader.Create(*resource, entry.handle);
            found = mEntries.emplace(resource.get(), std::move(entry)).first;
        } else if (found->second.revision != resource->GetRevision()) {
            Entry& entry = found->second;
            entry.revision = resource->GetRevision();
            entry.valid = entry.valid ? mUploader.Update(*resource, entry.handle)
                                      : mUploader.Create(*resource, entry.handle);
        }
        return found->second.valid ? &found->second.handle : nullptr;
    }

    // Releases the copies of resources that no longer exist.
    void Sweep() {
        for (auto it = mEntries.begin(); it != mEntries.end();) {
            if (it->second.owner.expired()) {
                ReleaseEntry(it->second);
                it = mEntries.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Releases every copy (before the GL context goes).
    void Clear() {
        for (auto& [key, entry] : mEntries) ReleaseEntry(entry);
        mEntries.clear();
    }

    size_t GetSize() const { return mEntries.size(); }

private:
    struct Entry {
        std::weak_ptr<const Resource> owner;
        uint64_t revision = 0;
        Handle handle{};
        bool valid = false;
    };

    static bool SameObject(const std::weak_ptr<const Resource>& a, const std::shared_ptr<const Resource>& b) {
        return !a.expired() && !a.owner_before(b) && !b.owner_before(a);
    }
    void ReleaseEntry(Entry& entry) {
        if (entry.valid) mUploader.Release(entry.handle);
        entry.valid = false;
    }

    Uploader& mUploader;
    std::unordered_map<const Resource*, Entry> mEntries;
};

}  // namespace kelv
