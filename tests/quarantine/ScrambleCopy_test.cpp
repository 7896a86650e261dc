#include "quarantine/QuarantineStore.h"
#include "quarantine/ScrambleCopy.h"
#include "support/TempDrives.h"

#include <gtest/gtest.h>

using quarvel::quarantine::kScrambleKey;
using quarvel::quarantine::scrambleCopy;

namespace {

std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    // The i / 251 term keeps the pattern from repeating every 256 bytes, so a block copied to the
    // wrong offset shows: byte 0 is 0, while byte 256 is 1792 + 1 = 1793, which masks to 1.
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    }
    return bytes;
}

// The transform by its definition: the whole key once, then its first character.
std::string expectedScramble(const std::string& bytes, const std::string& key) {
    std::string out = bytes;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The full key.size() counts here, zeros included, so this matches the copy only for keys
        // without an embedded zero.
        out[i] = static_cast<char>(out[i] ^ (i < key.size() ? key[i] : key[0]));
    }
    return out;
}

} // namespace

class ScrambleCopyTest : public ::testing::Test {
protected:
    void SetUp() override { c = drives.add(); }
    std::string text(const std::string& rest) const { return TempDrives::text(c, rest); }
    std::filesystem::path native(const std::string& rest) const { return drives.folder(c) / rest; }

    TempDrives drives;
    char c = 0;
};

TEST_F(ScrambleCopyTest, KeyOnceThenItsFirstCharacterAndBackAgain) {
    // 36 and 37 around the key's length; 36 + 64 + 8 + 3 past it ends in a whole block of words,
    // one word and three bytes; 1 MiB + 37 crosses the copy's buffer.
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, std::size_t{35}, std::size_t{36}, std::size_t{37}, std::size_t{100},
          std::size_t{111}, std::size_t{(1 << 20) + 37}}) {
        SCOPED_TRACE(size);
        const std::string source = patterned(size);
        TempDrives::write(native("source"), source);
        ASSERT_TRUE(scrambleCopy(text("source"), text("stored"), kScrambleKey));
        const std::string stored = TempDrives::read(native("stored"));
        EXPECT_EQ(stored, expectedScramble(source, kScrambleKey));
        ASSERT_TRUE(scrambleCopy(text("stored"), text("back"), kScrambleKey));
        EXPECT_EQ(TempDrives::read(native("back")), source);
    }
}

TEST_F(ScrambleCopyTest, EveryByteValueAndSeveralMebibytesRoundTrip) {
    std::string every;
    for (int i = 0; i < 256; ++i) {
        every += static_cast<char>(i);
    }
    for (const std::string& source : {every, patterned(7 * (1 << 20) + 12345)}) {
        TempDrives::write(native("source"), source);
        ASSERT_TRUE(scrambleCopy(text("source"), text("stored"), kScrambleKey));
        EXPECT_EQ(std::filesystem::file_size(native("stored")), source.size());
        ASSERT_TRUE(scrambleCopy(text("stored"), text("back"), kScrambleKey));
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of data.
        EXPECT_TRUE(TempDrives::read(native("back")) == source);
    }
}

TEST_F(ScrambleCopyTest, TheKeyEndsAtItsFirstZero) {
    TempDrives::write(native("source"), "aaaa");
    // The explicit length 5 puts the zero and CD into the string. With the key cut to AB, 'a'
    // (0x61) gives 0x20 against 'A', 0x23 against 'B', then 0x20 twice from the first character
    // again.
    ASSERT_TRUE(scrambleCopy(text("source"), text("stored"), std::string("AB\0CD", 5)));
    EXPECT_EQ(TempDrives::read(native("stored")), std::string("\x20\x23\x20\x20", 4));
}

TEST_F(ScrambleCopyTest, AnExistingTargetIsReplaced) {
    TempDrives::write(native("source"), "short");
    // The old content is longer than the new, so a target overwritten without being cut would keep
    // a tail of z.
    TempDrives::write(native("target"), std::string(1000, 'z'));
    ASSERT_TRUE(scrambleCopy(text("source"), text("target"), kScrambleKey));
    EXPECT_EQ(TempDrives::read(native("target")), expectedScramble("short", kScrambleKey));
}

TEST_F(ScrambleCopyTest, FailuresLeaveTheTargetAsItWas) {
    TempDrives::write(native("target"), "keep");
    std::filesystem::create_directories(native("folder"));
    std::filesystem::create_symlink("/proc/self/mem", native("unreadable")); // opens, then fails to read
    for (const std::string& source :
         {text("missing"), text("folder"), text("unreadable"), std::string("Q:\\x")}) {
        SCOPED_TRACE(source);
        EXPECT_FALSE(scrambleCopy(source, text("target"), kScrambleKey));
        EXPECT_FALSE(scrambleCopy(source, text("new"), kScrambleKey));
        EXPECT_EQ(TempDrives::read(native("target")), "keep");
        EXPECT_FALSE(std::filesystem::exists(native("new")));
    }
    // This is the fourth entry the count below expects, beside target, folder and unreadable. The
    // missing parent folder of the next target must not be created either.
    TempDrives::write(native("source"), "x");
    EXPECT_FALSE(scrambleCopy(text("source"), text("no\\folder\\target"), kScrambleKey));
    // Nothing but what the test made: no temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drives.folder(c)), {}), 4);
}
