// Runs the kelvsports program as a user would and reads its exit status and log.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/Files.h"
#include "platform/storage/Settings.h"

namespace kelv {
namespace {

namespace fs = std::filesystem;
using storage::Files;
using storage::Settings;

// A folder of its own for one test, removed with everything in it at the end. The path stays empty
// when the folder could not be made, which the fixture checks before using it.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "kelv-app-test-XXXXXX").string();
        // mkdtemp writes the chosen name over the X's in place, so it needs a writable buffer, and
        // pattern holds the real path afterwards.
        if (::mkdtemp(pattern.data())) mPath = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code overload reports a failed removal there instead of throwing
        // filesystem_error out of the destructor.
        if (!mPath.empty()) fs::remove_all(mPath, ignored);
    }
    std::string operator/(const std::string& name) const { return mPath + "/" + name; }
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

struct RunResult {
    // Stays -1 when the fork or the wait fails or a signal ends the program, so a crash matches
    // neither 0 nor 2, the statuses the tests expect.
    int exitStatus = -1;
    std::string output;  // stdout and stderr together
};

// Starts the program with `arguments`, waits for it and collects what it printed.
RunResult RunApp(const std::vector<std::string>& arguments, const std::string& outputFile) {
    RunResult result;
    const pid_t child = ::fork();
    if (child == 0) {
        // Both streams go to one file, not a pipe, so the parent can wait first and read
        // afterwards without the child blocking on a full pipe. Truncating drops the output of an
        // earlier run in the same test.
        const int fd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // The child is a copy of the test process. _exit ends it without running the exit handlers
        // or flushing the stdio buffers it inherited. 127 also marks a failed exec.
        if (fd < 0) ::_exit(127);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        std::vector<char*> argv;
        std::string program = KELV_APP_PROGRAM;
        argv.push_back(program.data());
        // argv points into these strings, so the copies are complete before the first pointer is
        // taken and must not change until execv.
        std::vector<std::string> copies = arguments;
        for (auto& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    Files::ReadText(outputFile, result.output);
    return result;
}

// Counts matches that do not overlap: "aa" occurs once in "aaa". `what` must not be empty, or the
// search would never advance.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// Each test starts with a new folder holding a valid settings file, and spoils only what it is
// about. A failed ASSERT in SetUp keeps the test body from running.
class AppRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mTemp.Path().empty());
        ASSERT_TRUE(Settings::MakeFresh(mSettings));
        mSettings.mProductionHost = "127.0.0.1:8443";
        ASSERT_TRUE(mSettings.Write(SettingsPath()));
    }
    std::string SettingsPath() const { return mTemp / "settings.json"; }
    std::string DataPath() const { return mTemp / "data"; }

    TempFolder mTemp;
    Settings mSettings;
};

TEST_F(AppRunTest, AHeadlessRunShowsTheSplashLoadsTheMainSceneAndQuitsCleanly) {
    const RunResult run = RunApp({"--headless", "--quit-after", "12", "--settings", SettingsPath(),
                                  "--data-dir", DataPath(), "--log-file", mTemp / "app.log"},
                                 mTemp / "out.txt");
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    std::string log;
    ASSERT_TRUE(Files::ReadText(mTemp / "app.log", log));
    EXPECT_EQ(Count(log, "Scene loaded: SplashScene"), 1u) << log;
    EXPECT_EQ(Count(log, "Scene loaded: MainScene"), 1u) << log;
    EXPECT_EQ(Count(log, "Running headless (--headless)"), 1u);
    // Positions in the log stand for order in time: the main scene has to be loaded before the
    // quit message.
    EXPECT_LT(log.find("Scene loaded: MainScene"),
              log.find("Quitting: the run time given with --quit-after is over"));
    // Neither secret from the settings file may show up in the log.
    EXPECT_EQ(log.find(mSettings.mLocalFilePassword), std::string::npos);
    EXPECT_EQ(log.find(mSettings.mStateFileKey), std::string::npos);
    EXPECT_TRUE(fs::is_directory(DataPath()));
}

TEST_F(AppRunTest, UnusableSettingsStopTheStartWithStatusTwoNamingTheFileAndFieldAndWriteNothing) {
    struct Case {
        const char* name;
        std::string content;
        // Serves twice: it is the text the output must contain and, for cases without content, it
        // selects the field to spoil.
        std::string mentions;
    };
    const Case cases[] = {
        {"damaged", "{\"keyBlock\": \"abc", "is not valid JSON"},
        {"short password", "", "localFilePassword"},
        {"bad host", "", "hosts.production"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string content = c.content;
        // Empty content means valid settings with one bad field. The change is made on a copy, so
        // mSettings stays valid for the next case.
        if (content.empty()) {
            Settings s = mSettings;
            if (c.mentions == "localFilePassword") s.mLocalFilePassword = "tooShort!";
            if (c.mentions == "hosts.production") s.mProductionHost = "https://server.example/path";
            content = s.ToJsonText();
        }
        ASSERT_TRUE(Files::WriteTextAtomic(SettingsPath(), content));
        const RunResult run = RunApp(
            {"--headless", "--quit-after", "1", "--settings", SettingsPath(), "--data-dir", DataPath()},
            mTemp / "out.txt");
        EXPECT_EQ(run.exitStatus, 2) << run.output;
        EXPECT_NE(run.output.find(SettingsPath()), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.mentions), std::string::npos) << run.output;
        // The message names the field but must not repeat the rejected password.
        EXPECT_EQ(run.output.find("tooShort!"), std::string::npos);
        std::string after;
        ASSERT_TRUE(Files::ReadText(SettingsPath(), after));
        // An unchanged text shows that the program did not repair or replace the user's file, and
        // the absent data folder that it stopped before creating one.
        EXPECT_EQ(after, content);
        EXPECT_FALSE(fs::exists(DataPath()));
    }
}

TEST_F(AppRunTest, ABadCommandLineStopsWithStatusTwo) {
    // In turn: an unknown flag, a missing number, a word for a number, a negative number and a
    // missing path. Each must print the usage text as well as fail.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--no-such-flag"},
                                               {"--quit-after"},
                                               {"--quit-after", "soon"},
                                               {"--quit-after", "-1"},
                                               {"--settings"}}) {
        const RunResult run = RunApp(args, mTemp / "out.txt");
        EXPECT_EQ(run.exitStatus, 2) << args.front();
        EXPECT_NE(run.output.find("usage: kelvsports"), std::string::npos);
    }
}

TEST_F(AppRunTest, AMissingSettingsFileIsAClearError) {
    // SetUp did write a valid settings.json beside it, so this also shows that the program does
    // not fall back to another file in that folder.
    const RunResult run =
        RunApp({"--headless", "--quit-after", "1", "--settings", mTemp / "none.json"}, mTemp / "out.txt");
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_NE(run.output.find("does not exist"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace kelv
