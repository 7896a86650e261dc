/*
 * Tests finding, creating and removing files and folders through drive-letter paths, with a
 * temporary folder behind each drive. Each call returns a Result, which errorOf turns into a
 * number, so success and the exact error are compared in the same way. The searches follow the
 * rules of a Windows find-first search although the files live in the native file system. After
 * changes, the std::filesystem view of the same folder confirms what really happened on disk.
 */
#include "platform/FileRemoval.h"
#include "platform/FileStatus.h"
#include "platform/FolderCreation.h"
#include "platform/FolderListing.h"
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

TEST(Folders, FindEntriesListsMatchesWithTheirKind) {
    TempDrives drives;
    const char c = drives.add();
    const fs::path root = drives.folder(c);
    TempDrives::write(root / "app_1.log", "1");
    TempDrives::write(root / "app_2.log", "2");
    TempDrives::write(root / "other.log", "3");
    fs::create_directories(root / "app_sub.log");

    // The same search in three spellings: drive with backslash, drive with slash, and native path;
    // each must find the same three entries.
    for (const std::string& spec : {TempDrives::text(c, "app_*.log"), std::string(1, c) + ":/app_*.log",
                                    root.string() + "/app_*.log"}) {
        std::vector<FolderEntry> entries;
        ASSERT_EQ(errorOf(findEntries(spec, entries)), 0) << spec;
        std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
        // Guards the fixed indexes below; other.log does not match, which leaves two files and one
        // folder.
        ASSERT_EQ(entries.size(), 3u) << spec;
        EXPECT_EQ(entries[0].name, "app_1.log");
        EXPECT_FALSE(entries[0].folder);
        EXPECT_EQ(entries[2].name, "app_sub.log");
        EXPECT_TRUE(entries[2].folder);
    }
}

// What a find-first search lists, folders marked with '/', sorted; or the error when nothing.
TEST(Folders, FindEntriesTakesPatternsAsAFindFirstSearchDoes) {
    TempDrives drives;
    const char c = drives.add();
    const fs::path root = drives.folder(c);
    // Names with no dot, one dot and two dots, since the rows below turn on how patterns treat
    // dots.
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
    // Sorted with the folder mark included: '.' comes before '/', so "../" stands before "./".
    const std::vector<std::string> all = {"../", "./", "a.b.c", "ab", "ab.txt", "abc", "sub/"};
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
        std::vector<FolderEntry> entries;
        const int error = errorOf(findEntries(TempDrives::text(c, row.spec), entries));
        std::vector<std::string> found;
        for (const auto& entry : entries) {
            found.push_back(entry.name + (entry.folder ? "/" : ""));
        }
        // Must come after the marks are added: bare "." would sort before "..", the reverse of the
        // expected lists.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, row.found) << row.spec;
        EXPECT_EQ(error, row.error) << row.spec;
    }
    std::vector<FolderEntry> entries;
    EXPECT_EQ(errorOf(findEntries("Q:\\*", entries)), ENOENT); // a drive not in the table
}

TEST(Folders, CreateOneFolderAndRemoveFiles) {
    TempDrives drives;
    const char c = drives.add();
    const fs::path root = drives.folder(c);

    EXPECT_EQ(errorOf(createFolder(TempDrives::text(c, "one"))), 0);
    EXPECT_TRUE(isFolder(TempDrives::text(c, "one")));
    EXPECT_TRUE(fs::is_directory(root / "one"));
    // Unlike createFolders, which accepts a folder that is there already, creating a single folder
    // reports EEXIST.
    EXPECT_EQ(errorOf(createFolder(TempDrives::text(c, "one"))), EEXIST);
    EXPECT_EQ(errorOf(createFolder(TempDrives::text(c, "two\\three"))), ENOENT); // parent missing
    EXPECT_EQ(errorOf(createFolder("Q:\\x")), ENOENT);

    TempDrives::write(root / "f.log", "x");
    EXPECT_FALSE(isFolder(TempDrives::text(c, "f.log")));
    EXPECT_TRUE(pathExists(TempDrives::text(c, "f.log")));
    // A folder is refused with EISDIR, so removeFile cannot take one away by mistake.
    EXPECT_EQ(errorOf(removeFile(TempDrives::text(c, "one"))), EISDIR);
    EXPECT_EQ(errorOf(removeFile(TempDrives::text(c, "f.log"))), 0);
    EXPECT_FALSE(pathExists(TempDrives::text(c, "f.log")));
    EXPECT_EQ(errorOf(removeFile(TempDrives::text(c, "f.log"))), ENOENT);
}

TEST(Folders, CreateFoldersAndRemoveATree) {
    TempDrives drives;
    const char c = drives.add();
    const fs::path root = drives.folder(c);

    EXPECT_EQ(errorOf(createFolders(TempDrives::text(c, "a\\b\\c"))), 0);
    EXPECT_TRUE(fs::is_directory(root / "a" / "b" / "c"));
    EXPECT_EQ(errorOf(createFolders(TempDrives::text(c, "a\\b\\c"))), 0); // there already
    EXPECT_EQ(errorOf(createFolders(TempDrives::text(c, "a\\b\\"))), 0);
    TempDrives::write(root / "a" / "file", "x");
    // A file as the last part gives EEXIST, while a file in the middle of the path, as in the next
    // line, gives ENOTDIR.
    EXPECT_EQ(errorOf(createFolders(TempDrives::text(c, "a\\file"))), EEXIST);
    EXPECT_EQ(errorOf(createFolders(TempDrives::text(c, "a\\file\\sub"))), ENOTDIR);
    EXPECT_EQ(errorOf(createFolders("")), EINVAL);
    EXPECT_EQ(errorOf(createFolders("Q:\\x")), ENOENT);

    TempDrives::write(root / "a" / "b" / "c" / "deep", "y");
    TempDrives::write(root / "a" / "b" / "beside", "z");
    TempDrives::write(root / "kept", "k");
    // removeTree also takes a single file, and must leave its neighbours in place.
    EXPECT_EQ(errorOf(removeTree(TempDrives::text(c, "a\\file"))), 0); // a file alone
    EXPECT_TRUE(fs::exists(root / "a" / "b"));
    EXPECT_EQ(errorOf(removeTree(TempDrives::text(c, "a"))), 0);
    EXPECT_FALSE(fs::exists(root / "a"));
    EXPECT_TRUE(fs::exists(root / "kept"));
    EXPECT_EQ(errorOf(removeTree(TempDrives::text(c, "a"))), 0); // nothing there is no failure
    // An unknown drive counts as nothing there, so it succeeds too, where createFolders gave
    // ENOENT.
    EXPECT_EQ(errorOf(removeTree("Q:\\x")), 0);
}

TEST(Folders, RemovingATreeRemovesLinksNotWhatTheyLeadTo) {
    TempDrives drives;
    const char c = drives.add();
    const fs::path root = drives.folder(c);
    fs::create_directories(root / "outside" / "inner");
    TempDrives::write(root / "outside" / "inner" / "file", "x");
    fs::create_directories(root / "tree" / "sub");
    // If removal followed this link, it would delete outside/inner/file, which the last check
    // needs to find.
    fs::create_directory_symlink(root / "outside", root / "tree" / "sub" / "toFolder");
    fs::create_symlink(root / "outside" / "inner" / "file", root / "tree" / "toFile");
    // A link without a target has to be removed as well, or the folder holding it could not be
    // emptied.
    fs::create_symlink(root / "none", root / "tree" / "dangling");
    fs::create_directory_symlink(root / "outside", root / "top");

    EXPECT_EQ(errorOf(removeTree(TempDrives::text(c, "tree"))), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "tree")));
    EXPECT_EQ(errorOf(removeTree(TempDrives::text(c, "top"))), 0); // the link itself
    // symlink_status looks at the link itself, where a plain exists would follow it to its target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root / "top")));
    EXPECT_TRUE(fs::exists(root / "outside" / "inner" / "file"));
}

} // namespace
