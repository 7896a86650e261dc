/*
 * Checks the path and directory helpers, first on plain strings and then on real folders. The
 * string tests run tables of paths through the splitting and naming functions. The folder tests
 * map a temporary folder to a drive letter, hand the helpers paths in drive form, and look at the
 * result through the native folder. The TempDrives object has to live as long as such paths are in
 * use.
 */
#include "log/Log_Dir_Helpers.h"
#include "support/TempDrives.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

TEST(Log_Dir_Helpers, SplitDirectoriesGivesEveryPrefixOutermostFirst) {
    struct Row {
        const char* path;
        Strings prefixes;
    };
    // Separators stay as written and a trailing one adds no prefix, so `C:/App/log/` gives two. A
    // bare `C:\` stays whole, the server of a network path is a prefix of its own, and a leading
    // slash gives an empty first prefix.
    const Row rows[] = {
        {"C:\\App\\log\\host.Quarvel.log", {"C:\\App", "C:\\App\\log", "C:\\App\\log\\host.Quarvel.log"}},
        {"C:/App/log/", {"C:/App", "C:/App/log"}},
        {"C:\\", {"C:\\"}},
        {"\\\\srv\\share\\d", {"\\\\srv", "\\\\srv\\share", "\\\\srv\\share\\d"}},
        {"/var/log", {"", "/var", "/var/log"}},
        {"log", {"log"}},
        {"a\\b", {"a", "a\\b"}},
    };
    for (const auto& row : rows) {
        Strings prefixes;
        EXPECT_EQ(split_directories(row.path, prefixes), 0) << row.path;
        EXPECT_EQ(prefixes, row.prefixes) << row.path;
    }
    Strings none;
    EXPECT_EQ(split_directories("", none), -1);
    EXPECT_EQ(split_directories(nullptr, none), -1);
    // The path has 303 characters. Like the null and empty ones it is refused with -1, and the
    // list stays empty.
    EXPECT_EQ(split_directories(("C:\\" + std::string(300, 'd')).c_str(), none), -1); // never cut short
    EXPECT_TRUE(none.empty());
}

TEST(Log_Dir_Helpers, FileNameAndStem) {
    struct Row {
        const char* path;
        const char* name;
        const char* stem;
    };
    // Only the last dot of the file name starts the extension, so `host.Quarvel.log` has the stem
    // `host.Quarvel`. The dot in the folder `my.logs` does not count, and a path that ends in a
    // separator has no name at all.
    const Row rows[] = {
        {"C:\\App\\log\\host.Quarvel.log", "host.Quarvel.log", "host.Quarvel"},
        {"C:/my.logs/app", "app", "app"},
        {"marn.log", "marn.log", "marn"},
        {"C:\\App\\log\\", "", ""},
        {"noext", "noext", "noext"},
    };
    for (const auto& row : rows) {
        std::string out;
        // Backslashes separate as well, although the separator passed is a slash.
        EXPECT_EQ(file_name_of(out, row.path, '/'), row.name) << row.path;
        EXPECT_EQ(stem_of(out, row.path, '/'), row.stem) << row.path;
    }
}

TEST(Log_Dir_Helpers, EnsureDirectoryCreatesTheChain) {
    TempDrives drives;
    const char c = drives.add();
    const fs::path root = drives.folder(c);

    EXPECT_EQ(ensure_directory(TempDrives::text(c, "a\\b\\c\\").c_str(), false, true), 0);
    EXPECT_TRUE(fs::is_directory(root / "a/b/c"));
    EXPECT_TRUE(is_directory(TempDrives::text(c, "a\\b\\c").c_str()));
    // A directory that already exists is a success, unless the second argument is true: then the
    // same call gives -1.
    EXPECT_EQ(ensure_directory(TempDrives::text(c, "a\\b\\c").c_str(), false, true), 0);
    EXPECT_EQ(ensure_directory(TempDrives::text(c, "a\\b\\c").c_str(), true, true), -1);

    // Without recursion only a path of one level may be created.
    EXPECT_EQ(ensure_directory(TempDrives::text(c, "x\\y").c_str(), false, false), -1);
    // The refusal comes before anything is created, so not even the outer folder is left behind.
    EXPECT_FALSE(fs::exists(root / "x"));

    // A native absolute path: its empty first prefix is the root, which exists.
    EXPECT_EQ(ensure_directory((root / "n1/n2").string().c_str(), false, true), 0);
    EXPECT_TRUE(fs::is_directory(root / "n1/n2"));

    // A file in the way, and a drive that does not exist, stop it with an error.
    TempDrives::write(root / "file", "x");
    // Only a nonzero result is required here, while the empty path must give exactly -1.
    EXPECT_NE(ensure_directory(TempDrives::text(c, "file\\sub").c_str(), false, true), 0);
    EXPECT_NE(ensure_directory("Q:\\nowhere\\log", false, true), 0);
    EXPECT_NE(ensure_directory("\\\\srv\\share\\log", false, true), 0);
    EXPECT_EQ(ensure_directory("", false, true), -1);
}

TEST(Log_Dir_Helpers, FindFilesCollectsMatchesWithForwardSlashes) {
    TempDrives drives;
    const char c = drives.add();
    const fs::path root = drives.folder(c);
    // The tree holds two plain matches, a live log without the underscore, a file with another
    // stem, and two subfolders of which only one has a matching name.
    TempDrives::write(root / "log/host.Quarvel_2026-01-01_00-00-01.log", "a");
    TempDrives::write(root / "log/host.Quarvel_2026-01-01_00-00-02_1.log", "b");
    TempDrives::write(root / "log/host.Quarvel.log", "live");
    TempDrives::write(root / "log/other_1.log", "c");
    TempDrives::write(root / "log/sub/host.Quarvel_x.log", "not visited: sub does not match");
    TempDrives::write(root / "log/host.Quarvel_dir.log/host.Quarvel_y.log", "visited");

    const std::string dir = std::string(1, c) + ":/log/";
    Strings found;
    EXPECT_EQ(find_files(dir.c_str(), "host.Quarvel_*.log", found, true), 0);
    // The search order is not relied on, so the result is sorted before it is compared.
    std::sort(found.begin(), found.end());
    // A folder is entered only if its own name matches the pattern, and it is not listed itself.
    // Results start with the directory as it was passed.
    EXPECT_EQ(found, (Strings{dir + "host.Quarvel_2026-01-01_00-00-01.log",
                              dir + "host.Quarvel_2026-01-01_00-00-02_1.log",
                              dir + "host.Quarvel_dir.log/host.Quarvel_y.log"}));

    Strings flat;
    EXPECT_EQ(find_files((TempDrives::text(c, "log")).c_str(), "host.Quarvel_*.log", flat, false), 0);
    // Without recursion the matching folder is neither entered nor listed, which leaves the two
    // plain files.
    EXPECT_EQ(flat.size(), 2u);
    EXPECT_EQ(flat.front().find('\\'), std::string::npos);

    Strings none;
    // No match and a missing directory give the same result, 2, so a caller cannot tell them apart
    // by it.
    EXPECT_EQ(find_files(dir.c_str(), "nothing_*.log", none, true), 2);
    EXPECT_EQ(find_files("Q:/missing/", "*.log", none, true), 2);
    EXPECT_TRUE(none.empty());
}

// An empty folder is no failure: every folder holds "." and "..", which "*" matches.
TEST(Log_Dir_Helpers, FindFilesGoesOnPastEmptyFolders) {
    TempDrives drives;
    const char c = drives.add();
    const fs::path root = drives.folder(c);
    fs::create_directories(root / "d" / "e");
    TempDrives::write(root / "d" / "f", "x");
    const std::string dir = std::string(1, c) + ":/d";
    Strings found;
    EXPECT_EQ(find_files(dir.c_str(), "*", found, true), 0);
    // The empty folder `e` matches `*` and is searched, yet the result stays 0 and only the file
    // is listed. The missing slash after the directory is added.
    EXPECT_EQ(found, (Strings{dir + "/f"}));
}

} // namespace
