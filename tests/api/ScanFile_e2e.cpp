#include "ScanFixture.h"
#include "support/NoFileAccessOverride.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using namespace quarvel::test;
namespace fs = std::filesystem;

TEST(ScanFile, ReportsOneResultWithThePathAsTheHostPassedIt) {
    TempDir dir;
    dir.write("clean.txt", kClean);
    dir.write("digest.txt", kHashInfected);
    dir.write("sub/body.bin", std::string("head ") + kBodyPattern + " tail");
    dir.write("it's a \"quoted\" caf\xe9 name.txt", kHashInfected);
    ScopedEnv drives("QUARVEL_DRIVES", "T=" + dir.native());
    const std::string root = dir.native();

    const std::vector<FileResult> cases = {
        {0, kCleanText, root + "/clean.txt"},
        {1, hashName(), root + "/digest.txt"},
        {1, bodyName(), root + "/sub/body.bin"},
        {1, hashName(), root + "/it's a \"quoted\" caf\xe9 name.txt"},
        {1, bodyName(), "T:\\sub\\body.bin"},
        {1, hashName(), "t:/digest.txt"},
        {0, kCleanText, "T:\\clean.txt"},
        {kCannotOpen, kCannotOpenText, root + "/missing.txt"},
        {kCannotOpen, kCannotOpenText, "T:\\missing.txt"},
        {kCannotOpen, kCannotOpenText, "Q:\\clean.txt"}, // no drive Q
    };
    for (const FileResult& expected : cases) {
        EXPECT_EQ(scanFileAndWait(expected.path), std::vector<FileResult>{expected});
    }
}

TEST(ScanFile, AnUnreadableFileIsReportedWithTheEngineLibrarysStatus) {
    TempDir dir;
    const std::string file = dir.write("locked.txt", kHashInfected);
    fs::permissions(file, fs::perms::none);
    NoFileAccessOverride asUser;
    const auto results = scanFileAndWait(file);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_NE(results[0].code, 0);
    EXPECT_NE(results[0].code, 1);
    EXPECT_EQ(results[0].text, Quarvel::getErrorMsg(results[0].code));
    EXPECT_EQ(results[0].path, file);
}

TEST(ScanFile, ScansNormallyWhileAStopIsPending) {
    TempDir dir;
    const std::string file = dir.write("digest.txt", kHashInfected);
    Quarvel::stopScanFolder();
    EXPECT_EQ(scanFileAndWait(file), (std::vector<FileResult>{{1, hashName(), file}}));
}

TEST(ScanFile, ACallbackThatThrowsEndsItsScanAndNothingElse) {
    TempDir dir;
    const std::string file = dir.write("digest.txt", kHashInfected);
    FileScanRecorder scan;
    Quarvel::scanFile(file, scan.callback([](const FileResult&) { throw std::runtime_error("host fault"); }));
    ASSERT_TRUE(scan.waitForEnd());
    EXPECT_EQ(scan.results().size(), 1u);
    EXPECT_EQ(scanFileAndWait(file), (std::vector<FileResult>{{1, hashName(), file}}));
}

} // namespace
