// The exclusions of folder scans: which paths the patterns match, and what the walk then leaves
// out (an entry for each folder or file left out, nothing below such a folder).
#include "scan/CollectFiles.h"
#include "scan/PathExclusions.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using quarvel::scan::findFiles;
using quarvel::scan::PathExclusions;
using quarvel::test::TempDir;

TEST(PathExclusions, PatternsArePosixExtendedAndSearchedAnywhereInThePath) {
    const struct {
        const char* pattern;
        const char* path;
        bool matches;
    } cases[] = {
        {"/node_modules$", "/home/me/app/node_modules", true},
        {"/node_modules$", "/home/me/app/node_modules2", false},
        {"node_modules", "/home/me/node_modules_old/x", true}, // anywhere, as grep -E
        {"^/tmp(/|$)", "/tmp", true},
        {"^/tmp(/|$)", "/tmpfiles", false},
        {"\\.(iso|img)$", "/data/disk.img", true},
        {"\\.(iso|img)$", "/data/disk.img.txt", false},
        {"[[:digit:]]{4}", "/logs/2026", true},
        {"[[:digit:]]{4}", "/logs/202", false},
        {"\\\\cache$", "C:\\Users\\me\\cache", true}, // drive form: backslash separators
        {"CACHE", "/home/me/cache", false},           // letter case counts
    };
    for (const auto& c : cases) {
        const auto exclusions = PathExclusions::make({c.pattern}, {c.pattern});
        ASSERT_TRUE(exclusions) << c.pattern;
        EXPECT_EQ(exclusions->excludesFolder(c.path), c.matches) << c.pattern << " " << c.path;
        EXPECT_EQ(exclusions->excludesFile(c.path), c.matches) << c.pattern << " " << c.path;
    }
    // Folder and file patterns are kept apart.
    const auto split = PathExclusions::make({"/a$"}, {"/b$"});
    ASSERT_TRUE(split);
    EXPECT_TRUE(split->excludesFolder("/x/a"));
    EXPECT_FALSE(split->excludesFile("/x/a"));
    EXPECT_TRUE(split->excludesFile("/x/b"));
    EXPECT_FALSE(split->excludesFolder("/x/b"));
    EXPECT_TRUE(PathExclusions().empty());
}

TEST(PathExclusions, APatternThatIsNoRegularExpressionIsNamed) {
    for (const char* bad : {"(", "a{2,1}", "[z-a]", "*x"}) {
        const auto folders = PathExclusions::make({"fine", bad}, {});
        ASSERT_FALSE(folders) << bad;
        EXPECT_EQ(folders.error().code, EINVAL);
        EXPECT_EQ(folders.error().path, bad);
        const auto files = PathExclusions::make({}, {bad});
        ASSERT_FALSE(files) << bad;
        EXPECT_EQ(files.error().path, bad);
    }
}

TEST(PathExclusions, TheWalkGivesAnEntryForWhatItLeavesOutAndNothingBelowAFolderLeftOut) {
    TempDir dir;
    dir.write("keep/a.txt", "a");
    dir.write("keep/b.iso", "b");
    dir.write("skip/deep/c.txt", "c");
    dir.write("skip/d.txt", "d");
    const std::string root = dir.native();
    const auto exclusions = PathExclusions::make({"/skip$"}, {"\\.iso$"});
    ASSERT_TRUE(exclusions);

    auto found = findFiles(root, *exclusions);
    std::ranges::sort(found, {}, &quarvel::scan::FoundFile::text);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].text, root + "/keep/a.txt");
    EXPECT_TRUE(found[0].scanned());
    EXPECT_EQ(found[1].text, root + "/keep/b.iso");
    EXPECT_TRUE(found[1].excludedFile);
    EXPECT_EQ(found[2].text, root + "/skip");
    EXPECT_TRUE(found[2].excludedFolder);
    EXPECT_FALSE(found[2].excludedFile);

    // The folder given is judged too; a file pattern does not stop a folder of that name.
    const auto rootLeftOut = PathExclusions::make({"^" + root + "$"}, {"keep"});
    ASSERT_TRUE(rootLeftOut);
    found = findFiles(root, *rootLeftOut);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].excludedFolder);
    EXPECT_EQ(found[0].text, root);
}

} // namespace
