/*
 * Exercises the cache's decisions about when to create, update and release GPU copies of textures,
 * using an uploader that only counts calls and hands out numbers. Each test reads textures through
 * Get, changes or drops them, and then compares the counters. The uploader is declared before the
 * cache so that it outlives it, because the cache still releases copies while being destroyed.
 */
#include "platform/desktop/GpuResourceCache.h"
#include "platform/render/Texture.h"

#include <gtest/gtest.h>
#include <vector>

namespace kelv {
namespace {

// Records what the cache asks of the GPU; handles are numbered in order of creation.
class FakeUploader : public GpuResourceCache<Texture, int>::Uploader {
public:
    bool Create(const Texture& texture, int& handle) override {
        ++creates;
        // Counted before refusing, so a test can see attempts that failed. No handle is assigned,
        // so there is nothing to release later.
        if (refuse) return false;
        handle = ++mNext;
        live.push_back(handle);
        return true;
    }
    bool Update(const Texture&, int& handle) override {
        ++updates;
        return true;
    }
    void Release(int& handle) override {
        ++releases;
        std::erase(live, handle);
    }
    int creates = 0, updates = 0, releases = 0;
    bool refuse = false;
    std::vector<int> live;

private:
    int mNext = 0;
};

TEST(GpuResourceCacheTest, AResourceIsUploadedOnceAndAgainOnlyWhenItChanges) {
    FakeUploader uploader;
    GpuResourceCache<Texture, int> cache(uploader);
    auto texture = Texture::Create(2, 2);
    const int* first = cache.Get(texture);
    ASSERT_TRUE(first);
    EXPECT_EQ(cache.Get(texture), first);
    EXPECT_EQ(uploader.creates, 1);
    EXPECT_EQ(uploader.updates, 0);

    texture->SetPixel(0, 0, Color32(255, 0, 0));
    EXPECT_EQ(*cache.Get(texture), *first);
    // A second read after the same change must not upload again.
    cache.Get(texture);
    EXPECT_EQ(uploader.updates, 1);

    EXPECT_EQ(cache.Get(nullptr), nullptr);
    EXPECT_EQ(uploader.creates, 1);
}

TEST(GpuResourceCacheTest, ACopyGoesAtTheSweepAfterItsResourceAndEverythingGoesWithTheCache) {
    FakeUploader uploader;
    {
        GpuResourceCache<Texture, int> cache(uploader);
        auto kept = Texture::Create(1, 1);
        auto dropped = Texture::Create(1, 1);
        cache.Get(kept);
        cache.Get(dropped);
        // Drops the only strong reference held by the test, while the GPU copy stays until Sweep.
        dropped.reset();
        EXPECT_EQ(uploader.releases, 0);  // not before the sweep
        cache.Sweep();
        EXPECT_EQ(uploader.releases, 1);
        EXPECT_EQ(cache.GetSize(), 1u);
        // Handle 1 belongs to the kept texture, which was read first.
        EXPECT_EQ(uploader.live, std::vector<int>{1});
    }
    EXPECT_TRUE(uploader.live.empty());
}

TEST(GpuResourceCacheTest, ARefusedUploadIsNotRetriedUntilTheResourceChanges) {
    FakeUploader uploader;
    GpuResourceCache<Texture, int> cache(uploader);
    uploader.refuse = true;
    auto texture = Texture::Create(4, 4);
    EXPECT_EQ(cache.Get(texture), nullptr);
    // The failure is remembered: this read returns null without asking the uploader again.
    EXPECT_EQ(cache.Get(texture), nullptr);
    EXPECT_EQ(uploader.creates, 1);

    uploader.refuse = false;
    texture->Fill(Color32(0, 0, 255));
    EXPECT_NE(cache.Get(texture), nullptr);
    EXPECT_EQ(uploader.creates, 2);
    // The refused attempt left no copy to update, so the change leads to a second Create.
    EXPECT_EQ(uploader.updates, 0);
    cache.Clear();
    EXPECT_EQ(uploader.releases, 1);  // the refused one had nothing to release
}

}  // namespace
}  // namespace kelv
