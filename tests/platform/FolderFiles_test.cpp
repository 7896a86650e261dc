#include "platform/FileTimes.h"
#include "platform/FolderFiles.h"
#include "platform/LastError.h"
#include "support/TempDrives.h"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>

using quarvel::platform::fileCreationFileTime;
using quarvel::platform::FolderFile;
using quarvel::platform::lastError;
using quarvel::platform::listFolderFiles;

TEST(FolderFiles, EachEntryWithItsTypeSizeAndCreationTime) {
    TempDrives drives;
    const char c = drives.add();
    const auto folder = drives.folder(c);
    TempDrives::write(folder / "file", "12345");
    TempDrives::write(folder / "empty", "");
    std::filesystem::create_directory(folder / "sub");
    std::filesystem::create_symlink(folder / "file", folder / "link");
    std::filesystem::create_symlink(folder / "none", folder / "dangling");

    std::vector<FolderFile> files;
    ASSERT_TRUE(listFolderFiles(TempDrives::text(c, ""), files));
    std::sort(files.begin(), files.end(), [](const auto& x, const auto& y) { return x.name < y.name; });
    struct Expected {
        const char* name;
        bool regular;
        std::int64_t size;
    };
    const Expected expected[] = {
        {"dangling", false, 0}, {"empty", true, 0}, {"file", true, 5}, {"link", true, 5}, {"sub", false, 0}};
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
    std::vector<FolderFile> files;
    EXPECT_FALSE(listFolderFiles(TempDrives::text(c, "none"), files));
    EXPECT_EQ(lastError(), ENOENT);
    EXPECT_FALSE(listFolderFiles(TempDrives::text(c, "file"), files));
    EXPECT_EQ(lastError(), ENOTDIR);
    EXPECT_FALSE(listFolderFiles("Q:\\no\\drive", files));
    EXPECT_TRUE(files.empty());
}

TEST(FolderFiles, ARenameNeverReplacesAndOnlyAnEmptyFolderIsRemoved) {
    TempDrives drives;
    const char c = drives.add();
    const auto root = drives.folder(c);
    TempDrives::write(root / "a", "a");
    TempDrives::write(root / "b", "b");
    TempDrives::write(root / "full" / "f", "f");
    std::filesystem::create_directory(root / "empty");
    auto folder = quarvel::platform::ConfinedFolder::open(TempDrives::text(c, ""),
                                                          quarvel::platform::ConfinedFolder::Missing::fail);
    ASSERT_TRUE(folder);

    EXPECT_FALSE(quarvel::platform::renameFolderFile(*folder, "a", "b"));
    EXPECT_EQ(lastError(), EEXIST);
    EXPECT_EQ(TempDrives::read(root / "b"), "b");
    ASSERT_TRUE(quarvel::platform::renameFolderFile(*folder, "a", "c"));
    EXPECT_EQ(TempDrives::read(root / "c"), "a");
    EXPECT_FALSE(std::filesystem::exists(root / "a"));

    EXPECT_FALSE(quarvel::platform::removeEmptyFolder(*folder, "full"));
    EXPECT_EQ(lastError(), ENOTEMPTY);
    EXPECT_FALSE(quarvel::platform::removeEmptyFolder(*folder, "c"));
    EXPECT_TRUE(quarvel::platform::removeEmptyFolder(*folder, "empty"));
    EXPECT_FALSE(std::filesystem::exists(root / "empty"));
    EXPECT_TRUE(folder->flush());
}
