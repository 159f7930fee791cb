/*
 * Checks the address helpers that the web code relies on: which addresses count as web addresses,
 * what origin an address has, which schemes may carry page messages, and how a file path becomes a
 * file address. The functions are called directly and share no state. Each table row is traced by
 * its own text, so a failure names the address or scheme that caused it.
 */
#include "platform/web/WebAddress.h"

#include <gtest/gtest.h>
#include <string>

namespace kelv {
namespace {

TEST(WebAddressTest, OnlyCleanHttpAndHttpsAddressesCount) {
    // The scheme and host may be in any case, and a port, a user name and a bracketed IPv6 host
    // are allowed. Characters such as "$", "(" and "'" are legal in a query, so code that passes
    // an address on must not let a shell read it.
    const char* good[] = {
        "https://example.com",
        "HTTPS://Example.COM/app?token=abc#/r?y=1",
        "http://127.0.0.1:8080/x",
        "https://[::1]:8443/",
        "https://user@example.com/a%20b",
        "https://example.com/a?q=$(x)&b='c'!*+,;=@:",
    };
    for (const char* address : good) {
        SCOPED_TRACE(address);
        EXPECT_TRUE(IsWebAddress(address));
    }
    // A port must lie between 1 and 65535, and a "%" needs two hex digits after it, so "%4" fails
    // as well as "%zz". Raw bytes above ASCII are refused and have to arrive percent-encoded. A
    // leading space is not trimmed.
    const char* bad[] = {
        "",
        "https://",
        "https:///path",
        "https:example.com",
        "//example.com/x",
        "ftp://example.com",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "kelvsports://display",
        "https://exa mple.com",
        "https://example.com/\"x",
        "https://example.com/`id`",
        "https://example.com/a\\b",
        "https://example.com/<script>",
        "https://example.com/a\nb",
        "https://example.com/%zz",
        "https://example.com/%4",
        "https://example.com:0/",
        "https://example.com:65536/",
        "https://example.com:8x/",
        "https://-example.com/",
        "https://[zz::1]/",
        "https://ex_ample.com/",
        "https://example.com/\xC3\xA9",
        " https://example.com",
    };
    for (const char* address : bad) {
        SCOPED_TRACE(address);
        EXPECT_FALSE(IsWebAddress(address));
    }
    // The prefix alone is 20 bytes, so this address is 20 bytes over the limit while each of its
    // characters is allowed.
    EXPECT_FALSE(IsWebAddress("https://example.com/" + std::string(kMaxWebAddressBytes, 'a')));
}

TEST(WebAddressTest, OriginsAreLowerCaseAndOmitDefaultPorts) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://Example.COM/app?x=1", "https://example.com"},
        {"https://example.com:443/", "https://example.com"},
        {"http://example.com:80", "http://example.com"},
        {"http://example.com:443/", "http://example.com:443"},
        {"https://127.0.0.1:8443/x", "https://127.0.0.1:8443"},
        {"https://evil.test@example.com/", "https://example.com"},
        {"https://example.com@evil.test/", "https://evil.test"},
        {"https://[::1]:8443/", "https://[::1]:8443"},
        {"https://example.com#@evil.test", "https://example.com"},
        {"https://example.com/path@evil.test", "https://example.com"},
        {"file:///etc/passwd", ""},
        {"about:blank", ""},
        {"", ""},
    };
    for (const auto& [address, origin] : cases) {
        SCOPED_TRACE(address);
        EXPECT_EQ(WebOriginOf(address), origin);
    }
}

TEST(WebAddressTest, MessageSchemesMustBeOursAlone) {
    EXPECT_TRUE(IsUsableMessageScheme("kelvsports"));
    EXPECT_TRUE(IsUsableMessageScheme("kelv-app.v2+x"));
    // Upper case is refused here although message addresses are matched without regard to case.
    // The other rows are a single letter, a bad first character, characters not allowed in a
    // scheme, schemes that already have a meaning, and a name of 33 letters.
    const char* refused[] = {"",
                             "k",
                             "Kelvsports",
                             "1kelv",
                             "kelv sports",
                             "kelv:",
                             "http",
                             "https",
                             "file",
                             "about",
                             "data",
                             "blob",
                             "javascript",
                             "ws",
                             "wss",
                             "ftp",
                             "abcdefghijklmnopqrstuvwxyzabcdefg"};
    for (const char* scheme : refused) {
        SCOPED_TRACE(scheme);
        EXPECT_FALSE(IsUsableMessageScheme(scheme));
    }
}

TEST(WebAddressTest, FileAddressesEncodeEverythingButPlainPathCharacters) {
    EXPECT_EQ(FileAddressOf("/opt/kelv/WebPages/CoachesPage.html"),
              "file:///opt/kelv/WebPages/CoachesPage.html");
    // Slashes stay as separators, while "%" itself becomes "%25" so that decoding gives back the
    // same path. The two UTF-8 bytes of the last letter are encoded one by one.
    EXPECT_EQ(FileAddressOf("/a b/%#?/\xC3\xA9"), "file:///a%20b/%25%23%3F/%C3%A9");
}

}  // namespace
}  // namespace kelv
