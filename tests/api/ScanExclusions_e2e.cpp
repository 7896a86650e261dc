// Folder scans with exclusions, as a host sees them: each folder or file left out is one
// callback of its own (-3) at its place in the walk, and nothing under a folder left out is read.
#include "ScanFixture.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

using namespace quarvel::test;

TEST(ScanExclusions, WhatIsLeftOutIsReportedOnceAndNotRead) {
    TempDir dir;
    const std::string root = dir.native();
    dir.write("keep/found.bin", kHashInfected);
    dir.write("keep/image.iso", kHashInfected);
    dir.write("cache/deep/hidden.bin", kHashInfected);
    dir.write("cache/also.bin", kHashInfected);
    ASSERT_TRUE(Quarvel::excludeFromFolderScans({"/cache$"}, {"\\.iso$", "^$"}));

    auto results = scanFolderAndWait(root);
    ASSERT_EQ(results.size(), 3u);
    for (std::size_t i = 0; i < results.size(); ++i) {
        EXPECT_EQ(results[i].index, static_cast<long>(i + 1));
        EXPECT_EQ(results[i].total, 3);
    }
    std::ranges::sort(results, {}, &FolderResult::path);
    EXPECT_EQ(results[0].path, root + "/cache");
    EXPECT_EQ(results[0].code, -3);
    EXPECT_EQ(results[0].text, "excluded folder");
    EXPECT_EQ(results[1].path, root + "/keep/found.bin");
    EXPECT_EQ(results[1].code, 1);
    EXPECT_EQ(results[2].path, root + "/keep/image.iso");
    EXPECT_EQ(results[2].code, -3);
    EXPECT_EQ(results[2].text, "excluded file");

    // scanFile scans what it is given.
    EXPECT_EQ(scanFileAndWait(root + "/keep/image.iso"),
              (std::vector<FileResult>{{1, hashName(), root + "/keep/image.iso"}}));

    // A bad pattern changes nothing; empty lists leave nothing out.
    errno = 0;
    EXPECT_FALSE(Quarvel::excludeFromFolderScans({"("}, {}));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(scanFolderAndWait(root).size(), 3u);
    ASSERT_TRUE(Quarvel::excludeFromFolderScans({}, {}));
    EXPECT_EQ(scanFolderAndWait(root).size(), 4u);
}

TEST(ScanExclusions, AFolderScanOfAFolderLeftOutIsOneCallback) {
    TempDir dir;
    dir.write("sub/a.bin", kHashInfected);
    ASSERT_TRUE(Quarvel::excludeFromFolderScans({"/sub$"}, {}));
    EXPECT_EQ(scanFolderAndWait(dir.native() + "/sub"),
              (std::vector<FolderResult>{{-3, "excluded folder", dir.native() + "/sub", 1, 1}}));
}

} // namespace
