/*
 * Checks the parser that turns a page's navigation to a custom scheme into a command, a path and
 * named arguments. The outcome is one of three: a message, a malformed message, or an ordinary
 * navigation that belongs to someone else. Tables of addresses cover each outcome, and the later
 * tests cover the size and count limits and the lookup of arguments. The scheme is passed in on
 * each call, and the tests share no state.
 */
#include "platform/web/WebMessage.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace kelv {
namespace {

constexpr const char* kScheme = "kelvsports";

using Arguments = std::map<std::string, std::string>;

// One address and the parts expected from it. The path and arguments are in decoded form, so
// "/x%20y" in the address stands as "/x y" here.
struct GoodCase {
    const char* address;
    const char* command;
    const char* path;
    Arguments arguments;
};

TEST(WebMessageTest, WellFormedMessagesAreReadWithDecodedPartsAndTheFirstDuplicateWinning) {
    // The query is split before it is decoded, so "%3D" in a value becomes "=" without acting as a
    // separator. A pair is split at its first "=", which makes "eq=a=b" the value "a=b". A plain
    // "+" stays a plus and is not read as a space. A fragment is cut off first, so "logout#?a=1"
    // has no arguments. Empty pairs and pairs without a name are dropped, while a name without "="
    // is kept with an empty value.
    const GoodCase cases[] = {
        {"kelvsports://scratchpad", "scratchpad", "", {}},
        {"kelvsports://display?asset-id=A1&team-id=T9",
         "display",
         "",
         {{"asset-id", "A1"}, {"team-id", "T9"}}},
        {"KelvSports://login?status=success&token=abc%2B%2F%3D",
         "login",
         "",
         {{"status", "success"}, {"token", "abc+/="}}},
        {"kelvsports://display/playbook/x%20y?a=1", "display", "/playbook/x y", {{"a", "1"}}},
        {"kelvsports://display/?a=1", "display", "/", {{"a", "1"}}},
        {"kelvsports://logout#?a=1", "logout", "", {}},
        {"kelvsports://display?a=1#frag&b=2", "display", "", {{"a", "1"}}},
        // The newer argument name is looked up first; a second copy must not override the first.
        {"kelvsports://display?asset-id=first&asset-id=second&assetID=old",
         "display",
         "",
         {{"asset-id", "first"}, {"assetID", "old"}}},
        {"kelvsports://login?token=a+b&space=a%20b", "login", "", {{"token", "a+b"}, {"space", "a b"}}},
        {"kelvsports://display?flag&empty=&eq=a=b",
         "display",
         "",
         {{"flag", ""}, {"empty", ""}, {"eq", "a=b"}}},
        {"kelvsports://display?&&a=1&&", "display", "", {{"a", "1"}}},
        {"kelvsports://display?=nameless&a=1", "display", "", {{"a", "1"}}},
        {"kelvsports://display?name=%C3%A9%E2%82%AC%F0%9F%98%80",
         "display",
         "",
         {{"name", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"}}},
        {"kelvsports://display?%61sset-id=x", "display", "", {{"asset-id", "x"}}},
        {"kelvsports://display?", "display", "", {}},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.address);
        WebMessage message;
        ASSERT_EQ(ParseWebMessage(c.address, kScheme, message), WebMessageParse::Message);
        EXPECT_EQ(message.mCommand, c.command);
        EXPECT_EQ(message.mPath, c.path);
        EXPECT_EQ(message.mArguments, c.arguments);
    }
}

TEST(WebMessageTest, MessagesWithBrokenEscapesControlCharactersOrBadUtf8AreRefusedWhole) {
    // One bad part spoils the whole message, so a handler never acts on half of one. Control
    // characters are checked after decoding as well, which is why "%0A" fails like a raw tab.
    // Decoded text must also be valid UTF-8, so a cut-off sequence, an overlong form and a
    // surrogate are refused.
    const char* cases[] = {
        "kelvsports:display?a=1",          // no "//"
        "kelvsports:",                     // nothing at all
        "kelvsports://",                   // no command
        "kelvsports:///path?a=1",          // no command before the path
        "kelvsports://?a=1",               // no command before the query
        "kelvsports://display?a=%zz",      // not hex
        "kelvsports://display?a=%4",       // cut short
        "kelvsports://display?a=%",        // cut short at the end
        "kelvsports://display?a=1&b=%G1",  // a later pair spoils the whole message
        "kelvsports://disp%2",             // in the command
        "kelvsports://display/%zz",        // in the path
        "kelvsports://display?a%zz=1",     // in a name
        "kelvsports://display?a=%00",      // decoded NUL
        "kelvsports://display?a=%0A",      // decoded line feed (log injection)
        "kelvsports://display?a=%7F",
        "kelvsports://display?a=x\ty",  // raw control character
        "kelvsports://disp%0Alay",
        "kelvsports://display?a=%C3",           // truncated sequence
        "kelvsports://display?a=%C0%AF",        // overlong "/"
        "kelvsports://display?a=%ED%A0%80",     // surrogate
        "kelvsports://display?a=%F4%90%80%80",  // above U+10FFFF
        "kelvsports://display?a=%FF",
    };
    for (const char* address : cases) {
        SCOPED_TRACE(address);
        WebMessage message;
        // Filled in beforehand to show that a refused address clears the output, so a caller that
        // reuses the object cannot see the previous command.
        message.mCommand = "stale";
        EXPECT_EQ(ParseWebMessage(address, kScheme, message), WebMessageParse::Malformed);
        EXPECT_TRUE(message.mCommand.empty());
        EXPECT_TRUE(message.mArguments.empty());
    }
}

TEST(WebMessageTest, OtherSchemesAreOrdinaryNavigations) {
    // The scheme must match from the first character up to a colon. One letter more or less, a
    // leading space, a missing colon, or the scheme's name further along in the address makes it
    // an ordinary navigation.
    const char* cases[] = {
        "https://site.test/kelvsports://display",
        "http://display?x=1",
        "kelvsportsx://display",
        "kelvsport://display",
        "kelvsports",
        "",
        " kelvsports://display",
        "javascript:kelvsports://display",
    };
    for (const char* address : cases) {
        SCOPED_TRACE(address);
        WebMessage message;
        EXPECT_FALSE(IsWebMessageAddress(address, kScheme));
        EXPECT_EQ(ParseWebMessage(address, kScheme, message), WebMessageParse::NotMessage);
    }
    // Recognising the scheme is a looser test than parsing: this address has no "//", a form that
    // ParseWebMessage calls malformed. A broken message is thus told apart from an ordinary
    // navigation.
    EXPECT_TRUE(IsWebMessageAddress("KELVSPORTS:anything", kScheme));
    // An empty scheme matches nothing, so a view with no scheme set would have no address taken
    // for a message.
    EXPECT_FALSE(IsWebMessageAddress("kelvsports://display", ""));
}

TEST(WebMessageTest, HugeMessagesAndTooManyPairsAreRefused) {
    WebMessage message;
    // The prefix is 27 bytes, so the address is over the limit by that much.
    std::string longAddress = "kelvsports://display?token=" + std::string(kMaxWebMessageBytes, 'a');
    EXPECT_EQ(ParseWebMessage(longAddress, kScheme, message), WebMessageParse::Malformed);

    std::string atLimit = "kelvsports://display?";
    // Gives "k0=v&k1=v&" and so on. The last "&" leaves an empty pair that does not count toward
    // the limit, and lets one more pair be added directly below.
    for (size_t i = 0; i < kMaxWebMessageArguments; ++i) atLimit += "k" + std::to_string(i) + "=v&";
    ASSERT_EQ(ParseWebMessage(atLimit, kScheme, message), WebMessageParse::Message);
    EXPECT_EQ(message.mArguments.size(), kMaxWebMessageArguments);

    // Duplicates count too: a page cannot make the parser loop over a million copies of one name.
    std::string overLimit = atLimit + "k0=again";
    EXPECT_EQ(ParseWebMessage(overLimit, kScheme, message), WebMessageParse::Malformed);

    // Just under the size limit is read; every byte was looked at once.
    std::string big = "kelvsports://login?token=";
    // Pads the address to exactly kMaxWebMessageBytes, so a length equal to the limit is still
    // accepted.
    big += std::string(kMaxWebMessageBytes - big.size(), 'T');
    ASSERT_EQ(ParseWebMessage(big, kScheme, message), WebMessageParse::Message);
    EXPECT_EQ(message.GetArgument("token").size(), kMaxWebMessageBytes - 25);
}

TEST(WebMessageTest, MissingArgumentsReadAsEmptyText) {
    WebMessage message;
    ASSERT_EQ(ParseWebMessage("kelvsports://login?status=success", kScheme, message),
              WebMessageParse::Message);
    EXPECT_EQ(message.GetArgument("status"), "success");
    // A missing argument and an empty one read the same through GetArgument; HasArgument is what
    // tells them apart.
    EXPECT_EQ(message.GetArgument("token"), "");
    EXPECT_FALSE(message.HasArgument("token"));
    EXPECT_TRUE(message.HasArgument("status"));
}

}  // namespace
}  // namespace kelv
