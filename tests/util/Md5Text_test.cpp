/*
 * Compares md5Text and Md5Context with fixed digests. md5Text gives 16 hex digits, the context the
 * full 16 bytes: for "abc" the short form 3cd24fb0d6963f7d is digits 9 to 24 of the 32 that the
 * context test expects. The last test checks that paths are hashed byte for byte.
 */
#include "util/Md5Text.h"

#include <cstdio>
#include <gtest/gtest.h>

using quarvel::util::Md5Context;
using quarvel::util::md5Text;

namespace {

// Counts in an int, since a char cannot reach 256 and the loop would not end. The result starts
// with a NUL byte, so it also checks that the text is read by its length.
std::string allBytes() {
    std::string text;
    for (int i = 0; i < 256; ++i) {
        text += static_cast<char>(i);
    }
    return text;
}

} // namespace

TEST(Md5Text, GivesTheMiddleOfTheRfc1321Digest) {
    // Lengths around the padding boundaries: 55 fits one block, 56 spills into a second, 64 is
    // compressed while feeding, 65 starts a second block.
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {"", "8f00b204e9800998"},
        {"a", "c0f1b6a831c399e2"},
        {"abc", "3cd24fb0d6963f7d"},
        {"message digest", "7cb7938d525a2f31"},
        {"abcdefghijklmnopqrstuvwxyz", "6192e4007dfb496c"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d277d9f5a5611c2c"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "2be3c955ac49da2e"},
        {std::string(55, 'x'), "e25c512fd958a707"},
        {std::string(56, 'x'), "ba17f08e62dabcaf"},
        {std::string(64, 'x'), "d892b2d57947682a"},
        {std::string(65, 'x'), "2302d074bdec3979"},
        {allBytes(), "4162bed963bfaa9e"},
        {std::string(1000003, 'q'), "abfbe539443f81e8"},
    };
    for (const auto& c : cases) {
        // All lengths in the table differ, so the length alone tells which case failed.
        SCOPED_TRACE("length " + std::to_string(c.text.size()));
        EXPECT_EQ(md5Text(c.text), c.expected);
    }
}

TEST(Md5Text, ContextHoldsTheWholeDigestAndIsClearedWhenFinalized) {
    Md5Context context;
    EXPECT_FALSE(context.finalized);
    context.update("ab");
    context.update("c"); // feeding in pieces is the same as at once
    context.finalize();
    std::string hex;
    for (const auto byte : context.digest) {
        // Two hex digits and the closing NUL. The width of 2 keeps leading zeros: the second byte,
        // 0x01, must come out as 01.
        char two[3];
        std::snprintf(two, sizeof two, "%02x", byte);
        hex += two;
    }
    EXPECT_EQ(hex, "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_TRUE(context.finalized);
    EXPECT_EQ(context.bitCount[0], 0u);
    EXPECT_EQ(context.bitCount[1], 0u);
}

TEST(Md5Text, SeesBytesNotPaths) {
    EXPECT_EQ(md5Text("C:\\t\\a.txt"), "324f4364c2e90890");
    EXPECT_EQ(md5Text("c:\\t\\a.txt"), "78bfbde4796c8e22");
    EXPECT_NE(md5Text("C:\\a"), md5Text("C:/a"));
    // Whatever the input, even bytes that are not valid UTF-8, the result must keep its shape.
    for (const char* text : {"", "C:\\a", "\xff\xfe"}) {
        const std::string digest = md5Text(text);
        EXPECT_EQ(digest.size(), 16u);
        EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos) << digest;
    }
}
