// kelv-packer run as the build runs it, against a settings file of the test's own.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/bundle/BundleRegistry.h"
#include "platform/bundle/ContentBundleKey.h"
#include "platform/bundle/EncryptedContainer.h"
#include "platform/crypto/Crypto.h"
#include "platform/storage/Files.h"
#include "platform/storage/Settings.h"

namespace kelv::bundle {
namespace {

namespace fs = std::filesystem;

// The status stays -1 unless the packer ends by itself, so a failed start or a death by signal
// can't be taken for success.
struct PackerRun {
    int status = -1;
    std::string output;  // stdout and stderr
};

// Runs the packer through the shell and waits for its end. The shell splits arguments into words,
// so paths in it must come quoted from P, and neither they nor configHome may hold a single quote.
// Standard error is joined to standard output because popen gives back just the latter.
PackerRun Packer(const std::string& configHome, const std::string& arguments) {
    PackerRun run;
    // Without --settings the packer would look at the user's own files: keep them out of reach.
    const std::string command =
        "env -u KELV_SETTINGS XDG_CONFIG_HOME='" + configHome + "' '" KELV_PACKER "' " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[512];
    // The output is read to its end before the pipe is closed. Closing early could end the packer
    // with a broken pipe while it is still writing.
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
    // pclose gives a wait status and not the exit code, so it has to be unpacked: on Linux an exit
    // with 1 arrives as 256.
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Gives each test a folder of its own with three small assets, fresh settings and the content key
// derived from them. The packer gets just the settings file, so a container that opens with mKey
// shows that both sides derive the same key.
class PackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart. The folder is removed
        // first in case an earlier process with the same id left one behind.
        mFolder = fs::temp_directory_path() / ("kelv-packer-test-" + std::to_string(::getpid()));
        fs::remove_all(mFolder);
        fs::create_directories(mFolder / "models");
        Write("models/SoccerBall.mesh", "ball");
        Write("models/Cone.mesh", "cone");
        Write("models/Notes.txt", "text");
        // A fatal failure in SetUp skips the test body, so no test runs the packer without a
        // settings file.
        ASSERT_TRUE(storage::Settings::MakeFresh(mSettings));
        ASSERT_TRUE(mSettings.Write((mFolder / "settings.json").string()));
        mKey = *ContentBundleKeyFromKeyBlock(mSettings.mKeyBlock);
    }
    void TearDown() override { fs::remove_all(mFolder); }

    void Write(const std::string& relative, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the packer starts. The parent folder must exist already, as a stream creates no folders.
        std::ofstream(mFolder / relative, std::ios::binary) << text;
    }
    // Quotes the full path for the shell command that Packer builds. Use it for arguments and not
    // for file calls, where the quotes would become part of the name.
    std::string P(const std::string& relative) const { return "'" + (mFolder / relative).string() + "'"; }

    fs::path mFolder;
    storage::Settings mSettings;
    std::array<uint8_t, 16> mKey{};
};

TEST_F(PackerTest, a_folder_packs_into_an_encrypted_container_the_app_can_open) {
    const PackerRun run = Packer((mFolder / "config").string(),
                                 "--name playmodels --encrypt --output " + P("playmodelsandenc") +
                                     " --folder " + P("models") + " --settings " + P("settings.json"));
    ASSERT_EQ(run.status, 0) << run.output;
    // Nothing of the key reaches the tool's output.
    EXPECT_EQ(run.output.find(crypto::ToHex(mKey)), std::string::npos);
    // The key is searched for in hex and in Base64, and the whole key block in Base64.
    EXPECT_EQ(run.output.find(crypto::Base64Encode(mKey)), std::string::npos);
    EXPECT_EQ(run.output.find(crypto::Base64Encode(mSettings.mKeyBlock)), std::string::npos);

    BundleRegistry registry;
    const auto container = registry.LoadFromFile(mFolder / "playmodelsandenc");
    ASSERT_TRUE(container) << container.message;
    EXPECT_EQ(container.bundle->Name(), "playmodelsandenc");
    Bytes inner;
    std::string message;
    // Without --text-asset the text asset takes the value of --name, while the container is named
    // after the output file.
    ASSERT_EQ(UnsealContainer(*container.bundle, "playmodels", mKey, inner, message), BundleError::None)
        << message;
    const auto models = registry.LoadFromMemory(std::move(inner));
    ASSERT_TRUE(models) << models.message;
    // Sorted by file name; the extension gives the kind.
    EXPECT_EQ(models.bundle->AssetNames(), (std::vector<std::string>{"Cone", "Notes", "SoccerBall"}));
    EXPECT_EQ(models.bundle->KindOf("SoccerBall"), AssetKind::Mesh);
    EXPECT_EQ(models.bundle->KindOf("Notes"), AssetKind::Text);
    EXPECT_EQ(models.bundle->LoadAsset("SoccerBall")->Text(), "ball");
}

TEST_F(PackerTest, a_technique_container_takes_its_file_name_and_the_text_asset_its_own) {
    // The entries are relative and the packer isn't started in this folder, so they must be
    // resolved from where the list lies. The comment and the empty line have to be skipped.
    Write("list.txt", "# the technique\nmodels/SoccerBall.mesh\n\nmodels/Cone.mesh\n");
    const PackerRun run = Packer((mFolder / "config").string(),
                                 "--name spinturn_b_blu --encrypt --text-asset SpinTurn_B_blu --output " +
                                     P("spinturn_b_blu-andenc") + " --list " + P("list.txt") +
                                     " --settings " + P("settings.json"));
    ASSERT_EQ(run.status, 0) << run.output;
    std::unique_ptr<Bundle> container;
    std::string message;
    ASSERT_EQ(ReadBundleFile(mFolder / "spinturn_b_blu-andenc", container, message), BundleError::None)
        << message;
    EXPECT_EQ(container->Name(), "spinturn_b_blu-andenc");
    Bytes inner;
    ASSERT_EQ(UnsealContainer(*container, "SpinTurn_B_blu", mKey, inner, message), BundleError::None)
        << message;
    std::unique_ptr<Bundle> technique;
    ASSERT_EQ(Bundle::Parse(std::move(inner), technique, message), BundleError::None);
    EXPECT_EQ(technique->Name(), "spinturn_b_blu");
    // A list keeps its own order, whereas a folder is sorted: here SoccerBall stays before Cone.
    EXPECT_EQ(technique->AssetNames(), (std::vector<std::string>{"SoccerBall", "Cone"}));
}

TEST_F(PackerTest, bad_invocations_fail_with_a_message_and_write_nothing) {
    Write("models2.txt", "x");
    fs::create_directories(mFolder / "dup");
    // Both files would become the asset "Ball" once the extension is dropped, and names in a
    // bundle must not clash.
    Write("dup/Ball.mesh", "1");
    Write("dup/Ball.txt", "2");
    Write("broken.json", "{ not json");
    const std::string out = " --output " + P("out");
    // Each pair holds the arguments and a piece of text the output must contain. The first case
    // leaves out the output option on purpose, and the others carry it so that they fail for their
    // own reason.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--name playmodels --folder " + P("models"), "--output"},
        {"--name playmodels" + out, "exactly one"},
        {"--name playmodels" + out + " --folder " + P("models") + " --list " + P("models2.txt"),
         "exactly one"},
        {"--name playmodels" + out + " --folder " + P("missing"), "missing"},
        {"--name playmodels" + out + " --folder " + P("dup"), "Ball"},
        {"--name playmodels" + out + " --folder " + P("models") + " --text-asset x", "--encrypt"},
        {"--name playmodels --encrypt" + out + " --folder " + P("models") + " --settings " + P("nosuch.json"),
         "nosuch.json"},
        {"--name playmodels --encrypt" + out + " --folder " + P("models") + " --settings " + P("broken.json"),
         "broken.json"},
        {"--bogus", "unknown option"},
    };
    for (const auto& [arguments, expected] : cases) {
        const PackerRun run = Packer((mFolder / "config").string(), arguments);
        // This would also accept the -1 of a packer that never started. The text expected in the
        // next line shows that it ran and refused for the right reason.
        EXPECT_NE(run.status, 0) << arguments;
        EXPECT_NE(run.output.find(expected), std::string::npos) << arguments << "\n" << run.output;
        // The cases share one output path, so a file left by one would make the later ones fail
        // too.
        EXPECT_FALSE(fs::exists(mFolder / "out")) << arguments;
    }
}

}  // namespace
}  // namespace kelv::bundle
