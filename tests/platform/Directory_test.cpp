#include "platform/Directory.h"
#include "platform/LastError.h"
#include "support/TempDrives.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace quarvel::platform;

// 0 for success, else the error the call left: one column for both.
int errorOf(bool ok) {
    return ok ? 0 : lastError();
}

TEST(Directory, FindEntriesListsMatchesWithTheirKind) {
    TempDrives drives;
    const char c = drives.add();
    const fs::path root = drives.folder(c);
    TempDrives::write(root / "app_1.log", "1");
    TempDrives::write(root / "app_2.log", "2");
    TempDrives::write(root / "other.log", "3");
    fs::create_directories(root / "app_sub.log");

    for (const std::string& spec : {TempDrives::text(c, "app_*.log"), std::string(1, c) + ":/app_*.log",
                                    root.string() + "/app_*.log"}) {
        std::vector<DirectoryEntry> entries;
        ASSERT_EQ(errorOf(findEntries(spec, entries)), 0) << spec;
        std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
        ASSERT_EQ(entries.size(), 3u) << spec;
        EXPECT_EQ(entries[0].name, "app_1.log");
        EXPECT_FALSE(entries[0].directory);
        EXPECT_EQ(entries[2].name, "app_sub.log");
        EXPECT_TRUE(entries[2].directory);
    }
}

TEST(Directory, FindEntriesReportsNoMatchAndMissingFolders) {
    TempDrives drives;
    const char c = drives.add();
    std::vector<DirectoryEntry> entries;
    EXPECT_EQ(errorOf(findEntries(TempDrives::text(c, "*.log"), entries)), ENOENT); // empty folder
    EXPECT_EQ(errorOf(findEntries(TempDrives::text(c, "missing\\*"), entries)), ENOENT);
    EXPECT_EQ(errorOf(findEntries("Q:\\*", entries)), ENOENT); // a drive not in the table
    // "." and ".." are never entries, even for a pattern that matches them.
    EXPECT_EQ(errorOf(findEntries(TempDrives::text(c, "*"), entries)), ENOENT);
    EXPECT_TRUE(entries.empty());
}

TEST(Directory, CreateOneDirectoryAndRemoveFiles) {
    TempDrives drives;
    const char c = drives.add();
    const fs::path root = drives.folder(c);

    EXPECT_EQ(errorOf(createDirectory(TempDrives::text(c, "one"))), 0);
    EXPECT_TRUE(isDirectory(TempDrives::text(c, "one")));
    EXPECT_TRUE(fs::is_directory(root / "one"));
    EXPECT_EQ(errorOf(createDirectory(TempDrives::text(c, "one"))), EEXIST);
    EXPECT_EQ(errorOf(createDirectory(TempDrives::text(c, "two\\three"))), ENOENT); // parent missing
    EXPECT_EQ(errorOf(createDirectory("Q:\\x")), ENOENT);

    TempDrives::write(root / "f.log", "x");
    EXPECT_FALSE(isDirectory(TempDrives::text(c, "f.log")));
    EXPECT_TRUE(pathExists(TempDrives::text(c, "f.log")));
    EXPECT_EQ(errorOf(removeFile(TempDrives::text(c, "one"))), EISDIR);
    EXPECT_EQ(errorOf(removeFile(TempDrives::text(c, "f.log"))), 0);
    EXPECT_FALSE(pathExists(TempDrives::text(c, "f.log")));
    EXPECT_EQ(errorOf(removeFile(TempDrives::text(c, "f.log"))), ENOENT);
}

} // namespace
