/*
 * Checks the file helpers against real files in temporary folders that stand in for drives. A test
 * that needs files creates a TempDrives, takes a letter from add, builds files through the native
 * folder, and then usually calls the helper with the drive text for the same place, so the mapping
 * between the two forms is exercised along with the helper. Texts on Q rely on no drive being
 * mapped to that letter. Depending on the helper, something missing has to give false, zero or a
 * quiet return, while other failures may have to raise.
 */
#include "platform/FileTimes.h"
#include "support/TempDrives.h"
#include "util/FileHelpers.h"

#include <algorithm>
#include <boost/filesystem/exception.hpp>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

using namespace quarvel::util;

TEST(FileHelpers, ExistenceTestsOnDriveTextsAndNativePaths) {
    TempDrives drives;
    const char c = drives.add();
    TempDrives::write(drives.folder(c) / "t" / "a.txt", "x");
    const std::string file = TempDrives::text(c, "t\\a.txt");
    const std::string folder = TempDrives::text(c, "t");

    EXPECT_TRUE(fileExists(file));
    EXPECT_TRUE(fileExists(folder)); // folders too
    EXPECT_TRUE(pathExists(file));
    EXPECT_TRUE(isDirectory(folder));
    EXPECT_FALSE(isDirectory(file));
    EXPECT_TRUE(fileExists((drives.folder(c) / "t" / "a.txt").string())); // native path

    // Three ways to be missing: no such name in an existing folder, no such drive, and a path that
    // goes on below a regular file. POSIX reports the last one as "not a directory" rather than
    // "not found", yet it must count as missing too and not raise.
    for (const std::string& missing :
         {TempDrives::text(c, "t\\none"), std::string("Q:\\t\\a.txt"), TempDrives::text(c, "t\\a.txt\\x")}) {
        EXPECT_FALSE(fileExists(missing)) << missing;
        EXPECT_FALSE(pathExists(missing)) << missing;
        EXPECT_FALSE(isDirectory(missing)) << missing;
    }
}

// A server's share is no drive of the table: nothing stands there, and nothing raises.
TEST(FileHelpers, AServerShareNamesNothing) {
    // Once the escapes are read this is \\server\share\a.txt, which has no letter and colon to
    // look up.
    const std::string share = "\\\\server\\share\\a.txt";
    EXPECT_FALSE(fileExists(share));
    EXPECT_FALSE(pathExists(share));
    EXPECT_FALSE(isDirectory(share));
}

TEST(FileHelpers, StatusQueryFailuresOtherThanNotFoundRaise) {
    TempDrives drives;
    const char c = drives.add();
    // Two links that point at each other never resolve, so the status query fails with a loop
    // error instead of finding nothing. The first link can be made before its target exists, since
    // a symlink's target is not checked.
    std::filesystem::create_symlink(drives.folder(c) / "loop2", drives.folder(c) / "loop1");
    std::filesystem::create_symlink(drives.folder(c) / "loop1", drives.folder(c) / "loop2");
    const std::string looped = TempDrives::text(c, "loop1");
    EXPECT_THROW(pathExists(looped), boost::filesystem::filesystem_error);
    EXPECT_THROW(isDirectory(looped), boost::filesystem::filesystem_error);
    EXPECT_FALSE(fileExists(looped)); // reports through its result only
}

TEST(FileHelpers, CreateDirectoriesMakesEveryLevelAndRaisesOnFailure) {
    TempDrives drives;
    const char c = drives.add();
    createDirectories(TempDrives::text(c, "a\\b\\c"));
    EXPECT_TRUE(std::filesystem::is_directory(drives.folder(c) / "a" / "b" / "c"));
    EXPECT_NO_THROW(createDirectories(TempDrives::text(c, "a\\b\\c"))); // exists already

    TempDrives::write(drives.folder(c) / "file", "x");
    // Two different obstacles: here a regular file stands where a parent folder is needed, on the
    // next line it stands where the last folder itself should be.
    EXPECT_THROW(createDirectories(TempDrives::text(c, "file\\sub")), boost::filesystem::filesystem_error);
    EXPECT_THROW(createDirectories(TempDrives::text(c, "file")), boost::filesystem::filesystem_error);
    EXPECT_THROW(createDirectories(""), boost::filesystem::filesystem_error);
    EXPECT_THROW(createDirectories("Q:\\nowhere"), boost::filesystem::filesystem_error); // no such drive
}

TEST(FileHelpers, RemovePathRemovesTreesAndIgnoresWhatIsMissing) {
    TempDrives drives;
    const char c = drives.add();
    TempDrives::write(drives.folder(c) / "d" / "e" / "f.txt", "x");
    removePath(TempDrives::text(c, "d"));
    EXPECT_FALSE(std::filesystem::exists(drives.folder(c) / "d"));
    // The folder went with the first call, so removing it again has to succeed quietly; an
    // unmapped drive is treated the same way.
    EXPECT_NO_THROW(removePath(TempDrives::text(c, "d")));
    EXPECT_NO_THROW(removePath("Q:\\nowhere"));
}

TEST(FileHelpers, FileSizeAndCreationTime) {
    TempDrives drives;
    const char c = drives.add();
    TempDrives::write(drives.folder(c) / "f", std::string(12345, 'x'));
    const std::string file = TempDrives::text(c, "f");
    EXPECT_EQ(fileSize(file), 12345);
    EXPECT_EQ(fileSize(TempDrives::text(c, "none")), 0);

    // The clock is read after the file is written, so now is an upper bound for the creation time.
    // The helper returns whole seconds in milliseconds, which can lie up to 999 ms before the true
    // moment; the 60-second window leaves room for that and for a slow run.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const std::int64_t created = fileCreationTime(file);
    EXPECT_EQ(created % 1000, 0);
    EXPECT_LE(created, now);
    EXPECT_GT(created, now - 60'000);
    EXPECT_EQ(fileCreationTime(TempDrives::text(c, "none")), 0);
}

// File times count ticks of 100 nanoseconds, so 10,000,000 make a second, and the part below a
// second is dropped. For example, 16431622656780000 ticks after the epoch are 1643162265.678 s and
// give 1643162265000 ms. Before the epoch, -15000000 ticks are -1.5 s and give -1000, where
// rounding down would give -2000.
TEST(FileHelpers, FileTimeConversionKeepsSecondsIn64Bits) {
    using quarvel::platform::kFileTimeUnixEpoch;
    const struct {
        std::int64_t fileTime;
        std::int64_t milliseconds;
    } cases[] = {
        {kFileTimeUnixEpoch, 0},
        {kFileTimeUnixEpoch + 16431622656780000, 1643162265000}, // 2022-01-26 01:57:45.678 UTC
        {kFileTimeUnixEpoch + 21474836470000000,
         2147483647000}, // 2038-01-19 03:14:07, the last 32-bit second
        {kFileTimeUnixEpoch + 21474836480000000, 2147483648000}, // one second later
        {kFileTimeUnixEpoch + 40999680000000000, 4099968000000}, // 2099-12-02
        {kFileTimeUnixEpoch - 15000000, -1000},                  // 1969-12-31 23:59:58.5: toward zero
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileTimeToMilliseconds(c.fileTime), c.milliseconds) << c.fileTime;
    }
}

TEST(FileHelpers, IsRegularFileFollowsLinks) {
    TempDrives drives;
    const char c = drives.add();
    TempDrives::write(drives.folder(c) / "file", "x");
    std::filesystem::create_directories(drives.folder(c) / "dir");
    std::filesystem::create_symlink(drives.folder(c) / "file", drives.folder(c) / "link");
    // Nothing named gone is created, so this link has no target to follow.
    std::filesystem::create_symlink(drives.folder(c) / "gone", drives.folder(c) / "dangling");
    std::vector<quarvel::platform::FolderFile> entries;
    // A failed listing ends the test here, because the lookups below need its entries.
    ASSERT_TRUE(quarvel::platform::listFolderFiles(drives.folder(c).string(), entries));
    // Copies out the entry with this name, which has to be in the listing because the search
    // result is dereferenced directly. A link without a target must therefore be listed too.
    const auto entry = [&](const char* name) {
        return *std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.name == name; });
    };
    EXPECT_TRUE(isRegularFile(entry("file")));
    EXPECT_TRUE(isRegularFile(entry("link")));
    EXPECT_FALSE(isRegularFile(entry("dir")));
    EXPECT_FALSE(isRegularFile(entry("dangling")));
}
