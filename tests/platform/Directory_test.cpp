/*
 * Runs the directory functions on temporary folders mapped to drive letters and compares the
 * entries and error codes they give. The files are set up through their native paths, while the
 * calls under test mostly take drive paths, so the translation between the two is exercised as
 * well. errorOf turns each result into a number, 0 for success, which lets one table or comparison
 * cover both outcomes.
 */
#include "platform/Directory.h"
#include "support/TempDrives.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using namespace quarvel::platform;

// 0 for success, else the error the call left: one column for both.
int errorOf(const Result<void>& done) {
    return done ? 0 : done.error().code;
}

TEST(Directory, FindEntriesListsMatchesWithTheirKind) {
    TempDrives drives;
    const char c = drives.add();
    const fs::path root = drives.folder(c);
    TempDrives::write(root / "app_1.log", "1");
    TempDrives::write(root / "app_2.log", "2");
    TempDrives::write(root / "other.log", "3");
    fs::create_directories(root / "app_sub.log");

    // The same folder spelled three ways: drive with backslash, drive with forward slash, and
    // native path. Each must give the same three entries.
    for (const std::string& spec : {TempDrives::text(c, "app_*.log"), std::string(1, c) + ":/app_*.log",
                                    root.string() + "/app_*.log"}) {
        std::vector<DirectoryEntry> entries;
        ASSERT_EQ(errorOf(findEntries(spec, entries)), 0) << spec;
        // The listing order is not relied on, so entries are sorted before they are indexed.
        std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
        ASSERT_EQ(entries.size(), 3u) << spec;
        EXPECT_EQ(entries[0].name, "app_1.log");
        EXPECT_FALSE(entries[0].directory);
        EXPECT_EQ(entries[2].name, "app_sub.log");
        EXPECT_TRUE(entries[2].directory);
    }
}

// What a find-first search lists, folders marked with '/', sorted; or the error when nothing.
TEST(Directory, FindEntriesTakesPatternsAsAFindFirstSearchDoes) {
    TempDrives drives;
    const char c = drives.add();
    const fs::path root = drives.folder(c);
    for (const char* name : {"ab", "ab.txt", "abc", "a.b.c"}) {
        TempDrives::write(root / "p" / "w" / name, "x");
    }
    fs::create_directories(root / "p" / "w" / "sub");
    fs::create_directories(root / "p" / "empty");
    struct Row {
        std::string spec; // below the drive's root
        std::vector<std::string> found;
        int error;
    };
    const std::vector<std::string> all = {"../", "./", "a.b.c", "ab", "ab.txt", "abc", "sub/"};
    // Trailing dots and spaces are dropped before matching, so "ab. ." finds "ab". A final ".*"
    // also accepts names without a dot: "ab.*" finds "ab" and "ab.txt", but not "abc". A "?"
    // stands for exactly one character, so "ab?" finds only "abc", and "?" finds only "." because
    // no other name is that short. A search that finds nothing must report ENOENT, whether the
    // folder is missing or merely has no match.
    const Row rows[] = {
        {"p\\w\\*", all, 0},
        {"p\\w\\*.*", all, 0}, // also the names without a dot
        {"p\\w\\*.", all, 0},  // the trailing dot goes: "*"
        {"p\\w\\ab.", {"ab"}, 0},
        {"p\\w\\ab ", {"ab"}, 0},
        {"p\\w\\ab. .", {"ab"}, 0},
        {"p\\w\\a*.*", {"a.b.c", "ab", "ab.txt", "abc"}, 0},
        {"p\\w\\ab.*", {"ab", "ab.txt"}, 0},
        {"p\\w\\ab?", {"abc"}, 0},
        {"p\\w\\?", {"./"}, 0},
        {"p\\w\\??", {"../", "ab"}, 0},
        {"p\\w\\.*", {"../", "./"}, 0},
        {"p\\w\\*.txt", {"ab.txt"}, 0},
        {"p\\w\\*.log", {}, ENOENT},
        // "." and ".." name the folder itself and its parent.
        {"p\\w\\.", {"w/"}, 0},
        {"p\\w\\..", {"p/"}, 0},
        {"p\\w\\sub\\.", {"sub/"}, 0},
        {"p\\w\\sub.", {"sub/"}, 0},
        {"p\\w\\sub\\", {}, ENOENT}, // no pattern at all
        {"p\\w\\...", {}, ENOENT},
        // An empty folder still holds "." and "..".
        {"p\\empty\\*", {"../", "./"}, 0},
        {"p\\empty\\*.*", {"../", "./"}, 0},
        {"p\\empty\\*.log", {}, ENOENT},
        {"p\\missing\\*", {}, ENOENT},
        // A drive's root has neither, nor a name of its own.
        {"*", {"p/"}, 0},
        {".", {}, ENOENT},
        {"p\\..\\.", {}, ENOENT},
    };
    for (const Row& row : rows) {
        std::vector<DirectoryEntry> entries;
        const int error = errorOf(findEntries(TempDrives::text(c, row.spec), entries));
        std::vector<std::string> found;
        for (const auto& entry : entries) {
            // The slash is added before sorting and takes part in it: "../" comes before "./"
            // because '.' sorts below '/', and the expected lists follow that order.
            found.push_back(entry.name + (entry.directory ? "/" : ""));
        }
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, row.found) << row.spec;
        EXPECT_EQ(error, row.error) << row.spec;
    }
    std::vector<DirectoryEntry> entries;
    EXPECT_EQ(errorOf(findEntries("Q:\\*", entries)), ENOENT); // a drive not in the table
}

// createDirectory makes one level only: an existing folder gives EEXIST and a missing parent
// ENOENT. removeFile refuses a folder with EISDIR, and removing the same file twice gives ENOENT
// the second time.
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
    // A plain file exists but is not a directory, so the two queries must disagree here.
    EXPECT_FALSE(isDirectory(TempDrives::text(c, "f.log")));
    EXPECT_TRUE(pathExists(TempDrives::text(c, "f.log")));
    EXPECT_EQ(errorOf(removeFile(TempDrives::text(c, "one"))), EISDIR);
    EXPECT_EQ(errorOf(removeFile(TempDrives::text(c, "f.log"))), 0);
    EXPECT_FALSE(pathExists(TempDrives::text(c, "f.log")));
    EXPECT_EQ(errorOf(removeFile(TempDrives::text(c, "f.log"))), ENOENT);
}

} // namespace
