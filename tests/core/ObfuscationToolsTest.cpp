/*
 * Compares MD5Sum with known digests, among them those of the empty text and of an 80-character
 * text, which is longer than MD5's 64-byte block.
 */
#include "core/ObfuscationTools.h"

#include <gtest/gtest.h>

namespace kelv {
namespace {

TEST(ObfuscationTools, MD5SumGivesTheRfc1321DigestInLowerCaseHex) {
    struct Case {
        const char* text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {"caf\xC3\xA9", "07117fe4a1ebd544965dc19573183da2"},  // UTF-8 bytes of "café"
    };
    for (const Case& c : cases) {
        // The text goes into the failure message because all the cases share this one line.
        EXPECT_EQ(ObfuscationTools::MD5Sum(c.text), c.digest) << "[" << c.text << "]";
    }
}

}  // namespace
}  // namespace kelv
