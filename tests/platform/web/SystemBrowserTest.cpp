/*
 * Checks that SystemBrowser hands a web address to an external opener program as a single
 * argument, and refuses other addresses before starting anything. The fixture replaces the opener
 * with a small script that records its arguments in a file, and the tests poll for that file
 * because the opener runs as a separate process. The opener setting outlives a test, so it is put
 * back after each one.
 */
#include "WebTestSupport.h"
#include "platform/storage/Files.h"
#include "platform/web/SystemBrowser.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace kelv {
namespace {

// Points the opener at a script that writes its argument count and arguments, one a line.
class SystemBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        mOut = mFolder / "opened.txt";
        mOpener = mFolder / "opener";
        // The script writes to a ".tmp" file and then renames it, so the polling reader sees
        // either no file or a complete one. Mode 0700 makes the script executable.
        ASSERT_TRUE(storage::Files::WriteTextAtomic(mOpener,
                                                    "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + mOut +
                                                        ".tmp\"\nmv \"" + mOut + ".tmp\" \"" + mOut + "\"\n",
                                                    0700));
        SystemBrowser::SetOpener(mOpener);
    }
    // An empty opener brings back the default, "xdg-open", as the last test checks.
    void TearDown() override { SystemBrowser::SetOpener(""); }

    // What the opener was given, once it has run; empty when it did not run within two seconds.
    std::string WaitForOpened() {
        for (int i = 0; i < 200; ++i) {
            std::string text;
            if (storage::Files::ReadText(mOut, text)) return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }

    testing::TempFolder mFolder;
    std::string mOut;
    std::string mOpener;
};

TEST_F(SystemBrowserTest, AnythingButAnHttpOrHttpsAddressIsRefusedAndNothingStarts) {
    const char* refused[] = {
        "",
        "javascript:alert(1)",
        "file:///etc/passwd",
        "kelvsports://display",
        "ftp://example.com/",
        "mailto:a@example.com",
        "-https://example.com",
        "--help",
        "https://",
        "https://example.com/\"; touch pwned; \"",
        "https://example.com/`touch pwned`",
        "https://example.com/ x",
        "https://example.com/\nx",
        "https://example.com/%zz",
    };
    for (const char* address : refused) {
        SCOPED_TRACE(address);
        EXPECT_EQ(SystemBrowser::Open(address), BrowserOpenResult::Refused);
    }
    // Gives a wrongly started opener time to write its file; checking at once could pass before
    // the script had run.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(storage::Files::Exists(mOut));
}

TEST_F(SystemBrowserTest, TheAddressReachesTheOpenerAsOneArgumentThatNoShellReads) {
    // The address passes the check although it holds "$(", ";", "&" and quotes, all of which a
    // shell would act on.
    const std::string address = "https://example.com/a?b=$(touch%20pwned)&c='d';e=1#f";
    ASSERT_EQ(SystemBrowser::Open(address), BrowserOpenResult::Launched);
    // The "1" is the argument count. A shell in between would have split the address at "&" or ";"
    // or expanded the "$(...)" part.
    EXPECT_EQ(WaitForOpened(), "1\n" + address + "\n");
    EXPECT_FALSE(storage::Files::Exists("pwned"));
    EXPECT_FALSE(storage::Files::Exists(mFolder / "pwned"));
}

TEST_F(SystemBrowserTest, AnOpenerThatCannotStartIsAFailure) {
    SystemBrowser::SetOpener(mFolder / "no-such-opener");
    EXPECT_EQ(SystemBrowser::Open("https://example.com/"), BrowserOpenResult::Failed);
    SystemBrowser::SetOpener("");
    EXPECT_EQ(SystemBrowser::GetOpener(), "xdg-open");
}

}  // namespace
}  // namespace kelv
