/*
 * Runs the folder walk over real temporary folders and compares the paths it gives with lists
 * worked out by hand or from the file system. The tests set up files, links, permissions or a
 * drive mapping first, since the walk sees the disk as it is at the call. Path texts go through
 * collect, while findFiles is called directly where the native path or the mark of an unlisted
 * folder matters. Where listing order is not the subject, results with several files are sorted
 * before comparing, because the file system may list names in any order.
 */
#include "scan/CollectFiles.h"
#include "support/NoFileAccessOverride.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using quarvel::scan::collectFiles;
using quarvel::scan::findFiles;
using quarvel::test::ScopedEnv;
using quarvel::test::TempDir;

// Starts from an empty list, so the result holds just what this one call added.
std::vector<std::string> collect(const std::string& path) {
    std::vector<std::string> files;
    collectFiles(files, path);
    return files;
}

// The entry names of a folder in the order the file system lists them.
std::vector<std::string> listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

TEST(CollectFiles, SubfolderContentsComeAtTheSubfoldersPlaceInListingOrder) {
    TempDir dir;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
        dir.write(name, "x");
    }
    dir.write("sub/one", "1");
    dir.write("sub/two", "2");
    dir.write("sub/deeper/three", "3");
    dir.mkdir("sub/empty");

    // The expectation is built from the listing order of each folder.
    std::vector<std::string> expected;
    // A lambda cannot name itself, so it is handed itself as the first argument. The written
    // return type is needed because the recursive call comes before any return type could be
    // deduced.
    auto expect = [&](auto& self, const fs::path& folder, const std::string& text) -> void {
        for (const std::string& name : listing(folder)) {
            // The walk joins names with the system's separator (a backslash on Windows).
            const std::string entry = text + static_cast<char>(fs::path::preferred_separator) + name;
            // Recursing at this point, not after the loop, puts a subfolder's files between its
            // neighbours in the listing. An empty folder such as sub/empty adds nothing.
            if (fs::is_directory(folder / name)) {
                self(self, folder / name, entry);
            } else {
                expected.push_back(entry);
            }
        }
    };
    expect(expect, dir.path(), dir.native());

    EXPECT_EQ(collect(dir.native()), expected);
    // Four files at the top plus one, two and three make 7. Without the count, two empty lists
    // would also compare equal.
    ASSERT_EQ(expected.size(), 7u);
}

TEST(CollectFiles, DriveFormTextsAreJoinedWithBackslashesAndOpenedByNativePath) {
    TempDir dir;
    dir.write("sub/deep/f.bin", "x");
    ScopedEnv drives("QUARVEL_DRIVES", "T=" + dir.native());

    // A lower-case letter and forward slashes must lead to the same file as the usual drive form.
    for (const std::string& root : {std::string("T:\\"), std::string("t:\\sub"), std::string("T:/sub/")}) {
        const auto found = findFiles(root);
        ASSERT_EQ(found.size(), 1u) << root;
        EXPECT_EQ(fs::path(found[0].native), dir.path() / "sub/deep/f.bin") << root;
    }
    EXPECT_EQ(collect("T:\\"), std::vector<std::string>{"T:\\sub\\deep\\f.bin"});
    EXPECT_EQ(collect("t:\\sub"), std::vector<std::string>{"t:\\sub\\deep\\f.bin"});
    EXPECT_EQ(collect("T:/sub/"), std::vector<std::string>{"T:/sub/deep\\f.bin"});
    EXPECT_EQ(collect(dir.native() + "/sub/"), std::vector<std::string>{dir.native() + "/sub/deep/f.bin"});
}

TEST(CollectFiles, NothingToListGivesNothing) {
    TempDir dir;
    const std::string file = dir.write("file.txt", "x");
    dir.mkdir("empty");
    dir.mkdir("hollow/a/b");
    dir.mkdir("hollow/c");
    ScopedEnv drives("QUARVEL_DRIVES", "T=" + dir.native());

    // The cases are a missing folder, a plain file as root, an empty folder, a tree of folders
    // without files, a drive letter that QUARVEL_DRIVES does not map, a network share, and a
    // missing folder on the mapped drive.
    for (const std::string& path :
         {dir.native() + "/missing", file, dir.native() + "/empty", dir.native() + "/hollow",
          std::string("Q:\\"), std::string("\\\\server\\share"), std::string("T:\\missing")}) {
        EXPECT_TRUE(collect(path).empty()) << path;
    }
}

TEST(CollectFiles, QuarantineFoldersAreSkippedByTheirPathText) {
    TempDir dir;
    dir.write("keep.txt", "x");
    dir.write(".KVXISOLateDrive/stored.isofile", "x");
    dir.write(".KVXISOLateDrive/inner/deeper.txt", "x");
    dir.write(".kvxisolatedrive/other.txt", "x"); // differs in letter case: walked
    dir.write("named.KVXISOLateDrive", "x");      // a file of that name is still listed
    const std::string root = dir.native();

    std::vector<std::string> files = collect(root);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{root + "/.kvxisolatedrive/other.txt", root + "/keep.txt",
                                               root + "/named.KVXISOLateDrive"}));
    // The root handed in is judged by its path text too, even when the quarantine folder is its
    // parent, as with inner.
    EXPECT_TRUE(collect(root + "/.KVXISOLateDrive").empty());
    EXPECT_TRUE(collect(root + "/.KVXISOLateDrive/inner").empty());
}

TEST(CollectFiles, LinksAreFollowedButEachFolderIsWalkedOnce) {
    TempDir dir;
    dir.write("top.txt", "x");
    dir.write("a/in-a.txt", "x");
    dir.write("b/in-b.txt", "x");
    fs::create_directory_symlink("..", dir.path() / "a/up");         // to an ancestor
    fs::create_directory_symlink(dir.path(), dir.path() / "b/root"); // to the root itself
    fs::create_directory_symlink("../a", dir.path() / "b/to-a");     // to a sibling
    fs::create_symlink("top.txt", dir.path() / "file-link");         // to a file: listed
    fs::create_symlink("nowhere", dir.path() / "dangling");
    fs::create_symlink("loop", dir.path() / "loop"); // its type cannot be read

    // Only names are compared, because the path depends on listing order: in-a.txt may be reached
    // through a or through b/to-a. Repeats are kept in the list, so a folder walked twice would
    // show up.
    std::vector<std::string> files = collect(dir.native());
    std::vector<std::string> names;
    for (const std::string& file : files) {
        names.push_back(fs::path(file).filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"file-link", "in-a.txt", "in-b.txt", "top.txt"}));
}

TEST(CollectFiles, NamesWithSpacesQuotesAndNonAsciiBytesStayAsTheyAre) {
    TempDir dir;
    // The third name holds a lone 0xE9, which is not valid UTF-8, beside the valid pair 0xC3 0xA9,
    // so any conversion of the name would alter it.
    const std::vector<std::string> names = {"with space.txt", "quote's \"double\".txt",
                                            "caf\xe9 \xc3\xa9t\xc3\xa9.txt", "semi;colon&amp.txt"};
    for (const std::string& name : names) {
        dir.write("odd folder 'q'/" + name, "x");
    }
    std::vector<std::string> files = collect(dir.native());
    std::vector<std::string> expected;
    for (const std::string& name : names) {
        expected.push_back(dir.native() + "/odd folder 'q'/" + name);
    }
    std::sort(files.begin(), files.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(files, expected);
}

TEST(CollectFiles, AFolderThatCannotBeListedIsAnEntryOfItsOwnAndTheWalkGoesOn) {
    TempDir dir;
    dir.write("before/a.txt", "x");
    dir.write("locked/hidden.txt", "x");
    dir.write("locked/sub/deep.txt", "x");
    dir.write("after/b.txt", "x");
    // Comes after the writes, since nothing could be created below locked once its permissions are
    // gone.
    fs::permissions(dir.path() / "locked", fs::perms::none);

    // Declared after dir and so destroyed before it, which gives the thread its capabilities back
    // before the temporary folder's destructor runs.
    quarvel::test::NoFileAccessOverride asUser;
    std::vector<std::string> files = collect(dir.native());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files,
              (std::vector<std::string>{dir.native() + "/after/b.txt", dir.native() + "/before/a.txt"}));
    EXPECT_TRUE(collect(dir.native() + "/locked").empty());

    // The walk itself keeps the folder, marked, so that a scan can report it.
    std::vector<std::string> unlisted;
    for (const auto& found : findFiles(dir.native())) {
        if (found.unlistedFolder) {
            unlisted.push_back(found.text);
            EXPECT_EQ(found.native, dir.native() + "/locked");
        }
    }
    EXPECT_EQ(unlisted, std::vector<std::string>{dir.native() + "/locked"});
    // Without search permission on locked, sub cannot be reached, so the folder asked for becomes
    // the single entry itself.
    const auto alone = findFiles(dir.native() + "/locked/sub");
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_TRUE(alone[0].unlistedFolder);
}

} // namespace
