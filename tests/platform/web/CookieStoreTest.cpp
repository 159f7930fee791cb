/*
 * Checks how CookieStore keeps cookies in a tab-separated text file: what it accepts, what it
 * writes, what it skips on reading and who may read the file. Each test runs in a fresh fixture,
 * whose environment supplies the folder that the store's path lies in. Most tests go in through
 * SetCookie and come back through ReadFile, while two drive ToFileText and FromFileText directly
 * with no file involved. A memory log sink listens during each test, so that the last one can
 * search what was logged.
 */
#include "WebTestSupport.h"
#include "platform/log/Log.h"
#include "platform/storage/Files.h"
#include "platform/web/CookieStore.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace kelv {
namespace {

class CookieStoreTest : public ::testing::Test {
protected:
    void SetUp() override { Log::AddSink(mLog); }
    void TearDown() override { Log::RemoveSink(mLog); }

    // A failed read is recorded but does not stop the test, so callers still assert the size
    // before they index into the result.
    std::vector<WebCookie> ReadAll() {
        std::vector<WebCookie> cookies;
        EXPECT_TRUE(CookieStore::ReadFile(cookies));
        return cookies;
    }
    // Gives the permission bits alone, without the file type. A missing file gives 0, so comparing
    // with 0600 or 0700 also proves that the path exists.
    static mode_t ModeOf(const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
    }

    testing::WebTestEnvironment mEnvironment;
    std::shared_ptr<MemoryLogSink> mLog = std::make_shared<MemoryLogSink>();
};

TEST_F(CookieStoreTest, ACookieSetWithNoViewAliveIsKeptInAUserOnlyFile) {
    const std::string path = CookieStore::GetFilePath();
    EXPECT_EQ(path, mEnvironment.Folder() / "data/WebView/cookies.txt");
    ASSERT_TRUE(CookieStore::SetCookie("Signin.TeamSnap.test", "teamsnap_sso=0"));

    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(ModeOf(storage::Files::FolderOf(path)), 0700u);
    std::string text;
    ASSERT_TRUE(storage::Files::ReadText(path, text));
    // The host was given in mixed case and is stored in lower case. The fields are host, subdomain
    // flag, path, secure flag, expiry, name and value, and an expiry of 0 marks a session cookie.
    EXPECT_NE(text.find("signin.teamsnap.test\tFALSE\t/\tFALSE\t0\tteamsnap_sso\t0\n"), std::string::npos);

    const auto cookies = ReadAll();
    ASSERT_EQ(cookies.size(), 1u);
    EXPECT_EQ(cookies[0].mHost, "signin.teamsnap.test");
    EXPECT_EQ(cookies[0].mPath, "/");
    EXPECT_FALSE(cookies[0].mIncludeSubdomains);
}

TEST_F(CookieStoreTest, SettingANameAgainReplacesItAndClearAllForgetsEverything) {
    ASSERT_TRUE(CookieStore::SetCookie("a.test", "sso=1"));
    ASSERT_TRUE(CookieStore::SetCookie("b.test", "__cfduid=0"));
    ASSERT_TRUE(CookieStore::SetCookie("a.test", "sso=0"));
    auto cookies = ReadAll();
    ASSERT_EQ(cookies.size(), 2u);
    // Replacing a cookie moves it to the end: a.test was set first, but after its second SetCookie
    // b.test stands at index 0 and a.test at index 1 with the value 0.
    EXPECT_EQ(cookies[0].mHost, "b.test");
    EXPECT_EQ(cookies[1].mValue, "0");

    ASSERT_TRUE(CookieStore::ClearAll());
    EXPECT_TRUE(ReadAll().empty());
    // ModeOf gives 0 for a missing file, so this also shows that ClearAll leaves a file behind
    // instead of deleting it.
    EXPECT_EQ(ModeOf(CookieStore::GetFilePath()), 0600u);
}

TEST_F(CookieStoreTest, TheFileTextRoundTripsEveryField) {
    const std::vector<WebCookie> cookies = {
        {"site.test", "session", "abc.DEF-123_~!#$%&'()*+-./:<>?@[]^`{|}", "/", false, false, false, 0},
        {"site.test", "secure", "1", "/app", true, true, true, 1893456000},
        {"127.0.0.1", "e", "", "/", false, false, false, 0},
    };
    // Starts at a wrong count on purpose: the 0 expected below shows that FromFileText sets the
    // count itself and does not add to what it was given.
    size_t skipped = 99;
    const std::string text = CookieStore::ToFileText(cookies);
    // This line starts with "#" and is still a cookie, not a comment. The prefix carries the
    // HTTP-only flag, and the dot before the host goes with the TRUE subdomain flag.
    EXPECT_NE(text.find("#HttpOnly_.site.test\tTRUE\t/app\tTRUE\t1893456000\tsecure\t1\n"),
              std::string::npos);
    EXPECT_EQ(CookieStore::FromFileText(text, skipped), cookies);
    EXPECT_EQ(skipped, 0u);
}

TEST_F(CookieStoreTest, DamagedLinesAreSkippedAndCounted) {
    const std::string text =
        "# Netscape HTTP Cookie File\n"
        "\n"
        "good.test\tFALSE\t/\tFALSE\t0\tname\tvalue\r\n"
        "good.test\tFALSE\t/\tFALSE\t0\tname\n"          // too few fields
        "good.test\tMAYBE\t/\tFALSE\t0\tname\tvalue\n"   // bad flag
        "good.test\tFALSE\t/\tFALSE\t-5\tname\tvalue\n"  // bad expiry
        "good.test\tFALSE\t/\tFALSE\t12x\tname\tvalue\n"
        "bad host\tFALSE\t/\tFALSE\t0\tname\tvalue\n"
        "good.test\tFALSE\tnoslash\tFALSE\t0\tname\tvalue\n"
        "good.test\tFALSE\t/\tFALSE\t0\tna;me\tvalue\n"
        "good.test\tFALSE\t/\tFALSE\t0\tname\tva;lue\n"
        "other.test\tFALSE\t/\tFALSE\t0\tx\ty\tLax\n";  // an extra column is ignored
    size_t skipped = 0;
    const auto cookies = CookieStore::FromFileText(text, skipped);
    // Two of the lines are cookies: the one ending in "\r\n" and the one with an eighth column.
    // The comment line and the blank line are passed over without being counted, which leaves the
    // eight damaged lines for the count below.
    ASSERT_EQ(cookies.size(), 2u);
    EXPECT_EQ(cookies[0].mName, "name");
    EXPECT_EQ(cookies[1].mHost, "other.test");
    EXPECT_EQ(skipped, 8u);
}

TEST_F(CookieStoreTest, OnlyAPlainNameAndValueForAPlainHostIsAccepted) {
    // The first eight pairs have a bad host and the other eight a bad name or value. A tab or line
    // feed would break the file's own field and line layout, and a ";" would bring in cookie
    // attributes.
    const std::pair<const char*, const char*> refused[] = {
        {"https://a.test", "a=b"},
        {"a.test/x", "a=b"},
        {"a.test:443", "a=b"},
        {"", "a=b"},
        {"a..test", "a=b"},
        {".a.test", "a=b"},
        {"a test", "a=b"},
        {"a.test\n", "a=b"},
        {"a.test", "noequals"},
        {"a.test", "=v"},
        {"a.test", "a=b; Domain=evil.test"},
        {"a.test", "a b=c"},
        {"a.test", "a=b c"},
        {"a.test", "a=\"q\""},
        {"a.test", "a=b\tc"},
        {"a.test", "a=b\n"},
    };
    for (const auto& [host, nameValue] : refused) {
        SCOPED_TRACE(std::string(host) + " " + nameValue);
        EXPECT_FALSE(CookieStore::SetCookie(host, nameValue));
    }
    // A refusal comes before anything is written, so after all these calls the file does not even
    // exist.
    EXPECT_FALSE(storage::Files::Exists(CookieStore::GetFilePath()));
    EXPECT_TRUE(CookieStore::SetCookie("a.test", "a=b=c"));  // "=" may stand in a value
    EXPECT_EQ(ReadAll()[0].mValue, "b=c");
}

TEST_F(CookieStoreTest, AFileThatCannotBeReadIsNeverWrittenOverExceptByClearAll) {
    const std::string path = CookieStore::GetFilePath();
    ASSERT_TRUE(storage::Files::CreateFolders(storage::Files::FolderOf(path)));
    // One byte over the limit. The text is nothing but "#", which would otherwise read as a
    // comment, so the size alone makes the file unreadable.
    const std::string huge(CookieStore::kMaxFileBytes + 1, '#');
    ASSERT_TRUE(storage::Files::WriteTextAtomic(path, huge));

    EXPECT_FALSE(CookieStore::SetCookie("a.test", "a=b"));
    std::string text;
    // The limit is passed explicitly so that the test can read back a file that the store itself
    // refuses.
    ASSERT_TRUE(storage::Files::ReadText(path, text, huge.size()));
    EXPECT_EQ(text.size(), huge.size());

    EXPECT_TRUE(CookieStore::ClearAll());
    EXPECT_TRUE(ReadAll().empty());
}

TEST_F(CookieStoreTest, AFileOthersCouldReadIsMadeUserOnly) {
    ASSERT_TRUE(CookieStore::SetCookie("a.test", "a=b"));
    const std::string path = CookieStore::GetFilePath();
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    // Reading is enough to tighten the mode; no cookie is written between the chmod and the check.
    EXPECT_EQ(ReadAll().size(), 1u);
    EXPECT_EQ(ModeOf(path), 0600u);
}

TEST_F(CookieStoreTest, CookieValuesNeverReachTheLog) {
    ASSERT_TRUE(CookieStore::SetCookie("a.test", "session=SessionValue0123456789"));
    const std::string path = CookieStore::GetFilePath();
    std::string text;
    ASSERT_TRUE(storage::Files::ReadText(path, text));
    // The added line has no tabs, so it counts as damaged, and it holds the secret text that a
    // careless log message would quote.
    ASSERT_TRUE(storage::Files::WriteTextAtomic(path, text + "broken line with SessionValue0123456789\n"));
    EXPECT_EQ(ReadAll().size(), 1u);
    EXPECT_FALSE(CookieStore::SetCookie("a.test", "session=SessionValue0123456789; Path=/x"));
    // Finding this message proves that the sink hears the store, without which the check below
    // would pass on an empty log.
    EXPECT_TRUE(mLog->Contains("skipped 1 damaged lines"));
    EXPECT_FALSE(mLog->Contains("SessionValue0123456789"));
}

}  // namespace
}  // namespace kelv
