/*
 * Checks the conversion between line feeds in memory and CR LF on disk, first on plain strings and
 * then through files on a temporary drive. Reading must keep a missing file distinct from one that
 * fails otherwise, and writing must replace the content without leaving other files behind.
 */
#include "platform/TextFile.h"
#include "support/TempDrives.h"

#include <gtest/gtest.h>

using namespace quarvel::platform;

TEST(TextFile, LineFeedsAreStoredAsCrLf) {
    const struct {
        std::string text;
        std::string bytes;
    } cases[] = {
        {"", ""},
        {"a\n", "a\r\n"},
        {"a\nb\n\n", "a\r\nb\r\n\r\n"},
        {"lone\rcr", "lone\rcr"},
        {"cr before lf\r\n", "cr before lf\r\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toTextMode(c.text), c.bytes);
        EXPECT_EQ(fromTextMode(c.bytes), c.text);
    }
}

TEST(TextFile, ReadTellsAMissingFileFromAnUnreadableOne) {
    TempDrives drives;
    const char c = drives.add();
    TempDrives::write(drives.folder(c) / "f", "one\r\ntwo\r\n");
    for (const std::string& missing : {TempDrives::text(c, "none"), std::string("Q:\\none")}) {
        const auto read = readTextFile(missing);
        ASSERT_FALSE(read) << missing;
        EXPECT_EQ(read.error().code, ENOENT) << missing;
    }
    for (const std::string& unreadable : {TempDrives::text(c, ""), std::string("/proc/self/mem")}) {
        const auto read = readTextFile(unreadable); // a folder, a read error
        ASSERT_FALSE(read) << unreadable;
        EXPECT_FALSE(read.error().notFound()) << unreadable;
    }
    EXPECT_EQ(readTextFile(TempDrives::text(c, "f")), "one\ntwo\n");
    // The same file read as bytes keeps its CRs, so the folding above belongs to the text read
    // alone.
    EXPECT_EQ(readFileBytes(TempDrives::text(c, "f")), "one\r\ntwo\r\n");
}

TEST(TextFile, WritingReplacesTheFileWhole) {
    TempDrives drives;
    const char c = drives.add();
    TempDrives::write(drives.folder(c) / "f", "old");
    ASSERT_TRUE(writeTextFileAtomically(TempDrives::text(c, "f"), "new\n"));
    EXPECT_EQ(TempDrives::read(drives.folder(c) / "f"), "new\r\n");
    EXPECT_FALSE(writeTextFileAtomically(TempDrives::text(c, "no\\folder\\f"), "x"));
    // The single entry is "f".
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drives.folder(c)), {}), 1); // nothing left
}
