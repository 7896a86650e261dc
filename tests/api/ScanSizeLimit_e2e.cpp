// Files over the engine's size limits, as a host sees them: never code 0, and never a clean
// verdict kept for them. The limits are set in the environment and read by the load, so each
// case loads the databases again with its own limits.
#include "ScanFixture.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace quarvel::test;

constexpr int kMaxSize = 24; // the engine library's CL_EMAXSIZE
const std::string kMaxSizeText = "Exceeded max scan size";

// A file of exactly `size` bytes that holds the body pattern at its start.
std::string detectedOfSize(std::size_t size) {
    std::string content = kBodyPattern;
    content.resize(size, '.');
    return content;
}

// Loads the databases again with the limits the environment now holds.
void reload() {
    ASSERT_TRUE(Quarvel::uninit());
    ASSERT_TRUE(Quarvel::init());
}

TEST(ScanSizeLimit, AFileOverEitherLimitIsReportedAsNotReadWhateverItHolds) {
    TempDir dir;
    const std::string at = dir.write("at.bin", detectedOfSize(1000));
    const std::string over = dir.write("over.bin", detectedOfSize(1001));
    const std::string cleanOver = dir.write("clean-over.bin", std::string(1001, 'x'));
    ASSERT_EQ(Quarvel::getErrorMsg(kMaxSize), kMaxSizeText);
    for (const char* variable : {"QUARVEL_MAX_FILESIZE", "QUARVEL_MAX_SCANSIZE"}) {
        SCOPED_TRACE(variable);
        ScopedEnv limit(variable, "1000");
        reload();
        EXPECT_EQ(scanFileAndWait(at), (std::vector<FileResult>{{1, bodyName(), at}}));
        EXPECT_EQ(scanFileAndWait(over), (std::vector<FileResult>{{kMaxSize, kMaxSizeText, over}}));
        EXPECT_EQ(scanFileAndWait(cleanOver), (std::vector<FileResult>{{kMaxSize, kMaxSizeText, cleanOver}}));
        // A folder scan reports the same, file by file.
        for (const FolderResult& result : scanFolderAndWait(dir.native())) {
            EXPECT_EQ(result.code, result.path == at ? 1 : kMaxSize) << result.path;
        }
    }
    // 0 lifts the limit: the file is read and the pattern found.
    ScopedEnv lifted("QUARVEL_MAX_FILESIZE", "0");
    reload();
    EXPECT_EQ(scanFileAndWait(over), (std::vector<FileResult>{{1, bodyName(), over}}));
}

TEST(ScanSizeLimit, TheCacheOfCleanVerdictsNeverKeepsAFileLeftUnread) {
    TempDir dir;
    const std::string small = dir.write("small.txt", std::string(100, 'x'));
    const std::string big = dir.write("big.bin", std::string(1001, 'x'));
    ScopedEnv limit("QUARVEL_MAX_FILESIZE", "1000");
    reload();
    Quarvel::useVerdictCache(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(2100)); // verdicts of settled files only

    struct Seen {
        int code;
        bool cached;
    };
    const auto scanTwice = [&] {
        std::vector<std::vector<std::pair<std::string, Seen>>> rounds;
        for (int round = 0; round < 2; ++round) {
            std::mutex mutex;
            std::vector<std::pair<std::string, Seen>> seen;
            FolderScanRecorder scan;
            Quarvel::scanFolder(dir.native(), scan.callback([&](const FolderResult& result) {
                const std::lock_guard lock(mutex);
                seen.emplace_back(result.path, Seen{result.code, Quarvel::isCachedResult()});
            }));
            EXPECT_TRUE(scan.waitForEnd());
            rounds.push_back(seen);
        }
        return rounds;
    };
    const auto rounds = scanTwice();
    Quarvel::useVerdictCache(false);
    ASSERT_EQ(rounds.size(), 2u);
    for (const auto& [path, seen] : rounds[1]) {
        if (path == big) {
            EXPECT_EQ(seen.code, kMaxSize);
            EXPECT_FALSE(seen.cached);
        } else {
            EXPECT_EQ(path, small);
            EXPECT_EQ(seen.code, 0);
            EXPECT_TRUE(seen.cached); // the cache works: what it leaves out it leaves out for size
        }
    }
    EXPECT_EQ(rounds[1].size(), 2u);
}

} // namespace
