/*
 * Checks how bundles enter and leave a BundleRegistry by way of memory, a folder and background
 * loads. MakeBundle produces valid bytes with BundleWriter, and TempFolder puts them on disk where
 * a test needs real files. The registry keeps the bundles alive, while load results and assets are
 * handles that turn false once their bundle is unloaded. A background load has one more step: it
 * is registered when its result is taken, not when the work is done.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/bundle/BundleRegistry.h"
#include "platform/bundle/BundleWriter.h"

namespace kelv::bundle {
namespace {

namespace fs = std::filesystem;

// Gives each asset a text made from its own name. The checks inside are non-fatal, so a writer
// failure is reported in the calling test, which still gets whatever bytes there are.
Bytes MakeBundle(const std::string& name, const std::vector<std::string>& assets) {
    BundleWriter writer(name);
    for (const std::string& asset : assets)
        EXPECT_EQ(writer.AddText(asset, "bytes of " + asset), BundleError::None);
    Bytes bytes;
    std::string message;
    EXPECT_EQ(writer.Serialize(bytes, message), BundleError::None);
    return bytes;
}

class TempFolder {
public:
    TempFolder() {
        // The process id separates test programs running side by side, and the object's address
        // separates folders alive in the same test, such as folder and outside below.
        mPath = fs::temp_directory_path() / ("kelv-bundle-test-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(mPath);
    }
    ~TempFolder() {
        // The error_code overload reports a failed removal without throwing; an exception leaving
        // a destructor would end the test program.
        std::error_code ignored;
        fs::remove_all(mPath, ignored);
    }
    const fs::path& Path() const { return mPath; }
    void Write(const std::string& name, const Bytes& bytes) const {
        // Binary mode keeps the bytes as they are on platforms that translate line ends. The
        // stream closes when the method returns, so the file is complete before a test loads it.
        std::ofstream out(mPath / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

private:
    fs::path mPath;
};

TEST(BundleRegistry, loaded_bundles_are_listed_in_load_order_and_found_by_name) {
    BundleRegistry registry;
    const auto models = registry.LoadFromMemory(MakeBundle("playmodels", {"SoccerBall"}));
    ASSERT_TRUE(models) << models.message;
    const auto technique = registry.LoadFromMemory(MakeBundle("spinturn_b_blu", {"SpinTurn_B_blu"}));
    ASSERT_TRUE(technique) << technique.message;

    EXPECT_EQ(registry.LoadedBundleNames(), (std::vector<std::string>{"playmodels", "spinturn_b_blu"}));
    ASSERT_EQ(registry.LoadedBundles().size(), 2u);
    // Comparing addresses shows that the list, Find and the load result all lead to the same
    // bundle object, not to copies.
    EXPECT_EQ(registry.LoadedBundles()[1].Get(), technique.bundle.Get());
    EXPECT_EQ(registry.Find("playmodels").Get(), models.bundle.Get());
    EXPECT_FALSE(registry.Find("PlayModels"));
    EXPECT_TRUE(models.bundle->Contains("SoccerBall"));
}

TEST(BundleRegistry, a_second_bundle_of_a_loaded_name_is_refused_and_the_first_stays) {
    BundleRegistry registry;
    // The two bundles share a name but hold different assets, so the last check can tell which of
    // them stayed registered.
    const auto first = registry.LoadFromMemory(MakeBundle("playmodels", {"A"}));
    ASSERT_TRUE(first);
    const auto second = registry.LoadFromMemory(MakeBundle("playmodels", {"B"}));
    EXPECT_EQ(second.error, BundleError::AlreadyLoaded);
    EXPECT_FALSE(second.bundle);
    EXPECT_EQ(registry.Count(), 1u);
    EXPECT_TRUE(registry.Find("playmodels")->Contains("A"));
}

TEST(BundleRegistry, unloading_drops_the_bundle_and_every_object_loaded_from_it) {
    BundleRegistry registry;
    const auto loaded = registry.LoadFromMemory(MakeBundle("spinturn_b_blu", {"SpinTurn_B_blu", "Clip"}));
    ASSERT_TRUE(loaded);
    const Ref<const BundleAsset> model = loaded.bundle->LoadAsset("SpinTurn_B_blu");
    const Ref<const BundleAsset> clip = loaded.bundle->LoadAsset("Clip");
    ASSERT_TRUE(model && clip);

    // The handles are const and never reassigned; they turn false because the objects they refer
    // to are gone.
    EXPECT_TRUE(registry.Unload(loaded.bundle));
    EXPECT_FALSE(loaded.bundle);
    EXPECT_FALSE(model);
    EXPECT_FALSE(clip);
    EXPECT_EQ(registry.Count(), 0u);
    EXPECT_FALSE(registry.Unload(loaded.bundle));  // already gone
    EXPECT_FALSE(registry.Unload(nullptr));

    // The name is free again: the next request loads it anew.
    EXPECT_TRUE(registry.LoadFromMemory(MakeBundle("spinturn_b_blu", {"SpinTurn_B_blu"})));
}

TEST(BundleRegistry, a_failed_load_registers_nothing) {
    BundleRegistry registry;
    const auto result =
        registry.LoadFromMemory(Bytes{'n', 'o', 't', ' ', 'a', ' ', 'b', 'u', 'n', 'd', 'l', 'e'});
    EXPECT_EQ(result.error, BundleError::NotABundle);
    EXPECT_FALSE(result.bundle);
    EXPECT_EQ(registry.Count(), 0u);
}

TEST(BundleRegistry, files_load_from_a_folder_and_names_that_leave_it_are_refused) {
    TempFolder folder;
    folder.Write("playmodelsandenc", MakeBundle("playmodelsandenc", {"playmodels"}));
    // A folder in place of a file gives ReadFailed, not FileNotFound. It also makes the first part
    // of "inner/../x" exist, so that name has to be refused for its form.
    fs::create_directories(folder.Path() / "inner");
    TempFolder outside;
    // The target of the link is a valid bundle, so following the link would load it successfully.
    // Its InvalidName result shows that the link's destination is checked as well as the spelling
    // of the name.
    outside.Write("secret-andenc", MakeBundle("secret-andenc", {"x"}));
    fs::create_symlink(outside.Path() / "secret-andenc", folder.Path() / "link-andenc");

    BundleRegistry registry;
    const auto loaded = registry.LoadFromFolder(folder.Path(), "playmodelsandenc");
    ASSERT_TRUE(loaded) << loaded.message;
    EXPECT_EQ(loaded.bundle->Name(), "playmodelsandenc");

    EXPECT_EQ(registry.LoadFromFolder(folder.Path(), "missing-andenc").error, BundleError::FileNotFound);
    EXPECT_EQ(registry.LoadFromFolder(folder.Path(), "inner").error, BundleError::ReadFailed);
    // The explicit length 3 keeps the zero byte inside the string; built from the bare literal,
    // the name would end after "a".
    const std::vector<std::string> refused = {"",           ".",          "..",        "...",
                                              "../x",       "inner/../x", "..\\..\\x", std::string("a\0b", 3),
                                              "line\nfeed", "link-andenc"};
    for (const std::string& name : refused) {
        EXPECT_EQ(registry.LoadFromFolder(folder.Path(), name).error, BundleError::InvalidName) << name;
    }
    EXPECT_EQ(registry.Count(), 1u);
}

TEST(BundleRegistry, a_background_load_joins_the_registry_when_its_result_is_taken) {
    TempFolder folder;
    folder.Write("techniqueanimations", MakeBundle("techniqueanimations", {"SpinTurn_B_blu"}));
    BundleRegistry registry;
    const auto fromFile = registry.LoadFromFileAsync(folder.Path() / "techniqueanimations");
    const auto fromMemory = registry.LoadFromMemoryAsync(MakeBundle("playmodels", {"SoccerBall"}));
    const auto broken = registry.LoadFromMemoryAsync(Bytes{1, 2, 3});
    // Waits in steps of 1 ms, up to 5000 of them, so a load that never finishes fails the
    // assertion below instead of hanging the test.
    for (int frame = 0; frame < 5000 && !(fromFile->IsDone() && fromMemory->IsDone() && broken->IsDone());
         ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(fromFile->IsDone() && fromMemory->IsDone() && broken->IsDone());
    EXPECT_EQ(registry.Count(), 0u);  // nothing joins from the worker thread

    // The memory load was requested second but its result is taken first. That order decides the
    // list at the end, where "playmodels" comes before "techniqueanimations".
    ASSERT_TRUE(fromMemory->Result()) << fromMemory->Result().message;
    ASSERT_TRUE(fromFile->Result()) << fromFile->Result().message;
    EXPECT_EQ(broken->Result().error, BundleError::NotABundle);
    // Asking for the result again returns the bundle already registered; a second registration
    // would fail with AlreadyLoaded.
    EXPECT_EQ(fromMemory->Result().bundle.Get(), registry.Find("playmodels").Get());  // taken once
    EXPECT_EQ(registry.LoadedBundleNames(), (std::vector<std::string>{"playmodels", "techniqueanimations"}));
}

}  // namespace
}  // namespace kelv::bundle
