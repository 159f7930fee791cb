/*
 * Feeds tables of text to the URL helpers and the reachability checks and compares the exact
 * results, refused input included. The reachability override stays in force after the call that
 * sets it, so a test that uses it has to clear it with std::nullopt before it ends.
 */
#include <gtest/gtest.h>

#include "platform/net/Reachability.h"
#include "platform/net/Url.h"

namespace kelv {
namespace {

TEST(PercentEncode, EscapesEverythingButTheUnreservedCharacters) {
    struct Case {
        const char* mText;
        const char* mEncoded;
    };
    const Case cases[] = {
        {"abcXYZ019-._~", "abcXYZ019-._~"},
        {"a b", "a%20b"},
        {"../x", "..%2Fx"},
        {"a/b?c#d&e=f%g+h", "a%2Fb%3Fc%23d%26e%3Df%25g%2Bh"},
        {"\xC3\xA9", "%C3%A9"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PercentEncode(c.mText), c.mEncoded) << c.mText;
    // The length is given because a plain C string would end at the zero byte.
    EXPECT_EQ(PercentEncode(std::string("a\0b", 3)), "a%00b");
}

TEST(AppendQueryParameter, UsesAQuestionMarkOnlyWhenThereIsNoQueryYet) {
    struct Case {
        const char* mUrl;
        const char* mResult;
    };
    // A query that already ends in ? or & gets no second separator, and the parameter goes in
    // front of a fragment, since what follows # is not part of the query.
    const Case cases[] = {
        {"https://h/files/1.png", "https://h/files/1.png?token=a%2Bb"},
        {"https://h/files/1.png?v=2", "https://h/files/1.png?v=2&token=a%2Bb"},
        {"https://h/files/1.png?", "https://h/files/1.png?token=a%2Bb"},
        {"https://h/files/1.png?v=2&", "https://h/files/1.png?v=2&token=a%2Bb"},
        {"https://h/files/1.png#part", "https://h/files/1.png?token=a%2Bb#part"},
        {"https://h/files/1.png?v=2#part", "https://h/files/1.png?v=2&token=a%2Bb#part"},
    };
    for (const Case& c : cases) EXPECT_EQ(AppendQueryParameter(c.mUrl, "token", "a+b"), c.mResult) << c.mUrl;
}

TEST(ParseUrl, SplitsHttpAndHttpsAddressesAndRefusesTheRest) {
    UrlParts parts;
    ASSERT_TRUE(ParseUrl("HTTPS://Api.Example.COM/app/kelvapi?x=1", parts));
    EXPECT_EQ(parts.mScheme, "https");
    EXPECT_EQ(parts.mHost, "api.example.com");
    // No port was given, so the default of https is filled in.
    EXPECT_EQ(parts.mPort, 443);
    EXPECT_EQ(parts.mPath, "/app/kelvapi");
    EXPECT_EQ(parts.mQuery, "x=1");

    ASSERT_TRUE(ParseUrl("http://127.0.0.1:8443", parts));
    EXPECT_EQ(parts.mPort, 8443);
    EXPECT_EQ(parts.mPath, "/");
    EXPECT_TRUE(parts.mQuery.empty());

    ASSERT_TRUE(ParseUrl("https://[::1]:9000/a", parts));
    EXPECT_EQ(parts.mHost, "::1");

    for (const char* bad :
         {"ftp://h/x", "file:///etc/passwd", "https://", "not a url", "//h/x", "https://h:99999/"}) {
        EXPECT_FALSE(ParseUrl(bad, parts)) << bad;
        // The same parts object still held ::1 from the parse above, so this shows that a refusal
        // clears old values.
        EXPECT_TRUE(parts.mHost.empty()) << bad;
    }
    EXPECT_FALSE(ParseUrl(std::string("https://h/\0x", 11), parts));
}

TEST(Reachability, ALoopbackHostIsReachableWithoutANetwork) {
    for (const char* host :
         {"127.0.0.1", "127.0.0.1:8443", "127.1.2.3", "localhost", "LocalHost:80", "[::1]:443", "::1"}) {
        EXPECT_TRUE(Reachability::IsLoopbackHost(host)) << host;
        EXPECT_TRUE(Reachability::IsHostReachable(host)) << host;
    }
    // Only the loopback answer is checked, since whether these hosts can be reached depends on the
    // machine.
    for (const char* host : {"api.example.com", "10.0.0.1:443", "128.0.0.1", "localhost.example.com", ""}) {
        EXPECT_FALSE(Reachability::IsLoopbackHost(host)) << host;
    }
}

TEST(Reachability, AnOverrideAnswersBothQueriesUntilItIsCleared) {
    Reachability::SetOverride(false);
    EXPECT_FALSE(Reachability::IsNetworkReachable());
    // The override goes before the loopback rule, which would have said yes.
    EXPECT_FALSE(Reachability::IsHostReachable("127.0.0.1"));
    Reachability::SetOverride(true);
    EXPECT_TRUE(Reachability::IsNetworkReachable());
    EXPECT_TRUE(Reachability::IsHostReachable("api.example.com"));
    Reachability::SetOverride(std::nullopt);
    EXPECT_TRUE(Reachability::IsHostReachable("127.0.0.1"));
    // The platform's own view is whatever this machine has; it must answer without blocking.
    (void)Reachability::IsNetworkReachable();
}

}  // namespace
}  // namespace kelv
