/*
 * Exercises work on the entries of one folder: listing them with type, size and creation time,
 * renaming, and removing empty subfolders. Listing takes a path text and fills the caller's
 * vector, while renaming and removing take an opened ConfinedFolder and names inside it. Results
 * are compared with what the file system itself shows afterwards, so a call that reports an error
 * must also have left the files as they were.
 */
#include "platform/FileRemoval.h"
#include "platform/FileTimes.h"
#include "platform/FolderCreation.h"
#include "platform/FolderListing.h"
#include "support/TempDrives.h"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>

using quarvel::platform::fileCreationFileTime;
using quarvel::platform::FolderFile;
using quarvel::platform::listFolderFiles;

TEST(FolderFiles, EachEntryWithItsTypeSizeAndCreationTime) {
    TempDrives drives;
    const char c = drives.add();
    const auto folder = drives.folder(c);
    TempDrives::write(folder / "file", "12345");
    TempDrives::write(folder / "empty", "");
    std::filesystem::create_directory(folder / "sub");
    // A link is reported as what it leads to: this one as a regular file of 5 bytes, the dangling
    // one below as not regular with size 0.
    std::filesystem::create_symlink(folder / "file", folder / "link");
    std::filesystem::create_symlink(folder / "none", folder / "dangling");

    std::vector<FolderFile> files;
    ASSERT_TRUE(listFolderFiles(TempDrives::text(c, ""), files));
    // The listing's order is not relied on; sorting by name lines the entries up with the expected
    // rows, which must stay in alphabetical order.
    std::sort(files.begin(), files.end(), [](const auto& x, const auto& y) { return x.name < y.name; });
    struct Expected {
        const char* name;
        bool regular;
        std::int64_t size;
    };
    const Expected expected[] = {
        {"dangling", false, 0}, {"empty", true, 0}, {"file", true, 5}, {"link", true, 5}, {"sub", false, 0}};
    // Asserted, not just expected, because the loop indexes both arrays by the same i.
    ASSERT_EQ(files.size(), std::size(expected));
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(files[i].name, expected[i].name);
        EXPECT_EQ(files[i].regular, expected[i].regular) << files[i].name;
        EXPECT_EQ(files[i].size, expected[i].size) << files[i].name;
        if (files[i].regular) {
            EXPECT_EQ(files[i].creationFileTime, fileCreationFileTime((folder / files[i].name).string()))
                << files[i].name;
        }
    }
}

TEST(FolderFiles, AFolderThatCannotBeListedFails) {
    TempDrives drives;
    const char c = drives.add();
    TempDrives::write(drives.folder(c) / "file", "x");
    // Shared by the three cases and checked after the loop: a failed listing must add nothing to
    // it.
    std::vector<FolderFile> files;
    const struct {
        std::string folder;
        int error;
    } cases[] = {{TempDrives::text(c, "none"), ENOENT},
                 {TempDrives::text(c, "file"), ENOTDIR},
                 {"Q:\\no\\drive", ENOENT}};
    for (const auto& row : cases) {
        const auto listed = listFolderFiles(row.folder, files);
        ASSERT_FALSE(listed) << row.folder;
        EXPECT_EQ(listed.error().code, row.error) << row.folder;
        EXPECT_EQ(listed.error().path, row.folder);
    }
    EXPECT_TRUE(files.empty());
}

TEST(FolderFiles, ARenameNeverReplacesAndOnlyAnEmptyFolderIsRemoved) {
    TempDrives drives;
    const char c = drives.add();
    const auto root = drives.folder(c);
    // Each file holds its own first name, so the contents tell later which file ended up under
    // which name.
    TempDrives::write(root / "a", "a");
    TempDrives::write(root / "b", "b");
    TempDrives::write(root / "full" / "f", "f");
    std::filesystem::create_directory(root / "empty");
    auto folder =
        quarvel::platform::ConfinedFolder::open(quarvel::platform::NativePath(drives.folder(c).string()),
                                                quarvel::platform::ConfinedFolder::Missing::fail);
    ASSERT_TRUE(folder);

    const auto taken = quarvel::platform::renameFolderFile(*folder, "a", "b");
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error().code, EEXIST);
    // The refused rename must leave the target's contents alone; a plain POSIX rename would have
    // replaced them with "a".
    EXPECT_EQ(TempDrives::read(root / "b"), "b");
    ASSERT_TRUE(quarvel::platform::renameFolderFile(*folder, "a", "c"));
    EXPECT_EQ(TempDrives::read(root / "c"), "a");
    EXPECT_FALSE(std::filesystem::exists(root / "a"));

    const auto full = quarvel::platform::removeEmptyFolder(*folder, "full");
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().code, ENOTEMPTY);
    // "c" is a regular file by now, renamed from "a", and must not be removed as a folder.
    EXPECT_FALSE(quarvel::platform::removeEmptyFolder(*folder, "c"));
    EXPECT_TRUE(quarvel::platform::removeEmptyFolder(*folder, "empty"));
    EXPECT_FALSE(std::filesystem::exists(root / "empty"));
    EXPECT_TRUE(folder->flush());
}
