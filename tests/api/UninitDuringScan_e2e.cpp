// uninit while scans run: the running scans finish their files with the engine they started
// with, which lives until the last of them ends; new scans see the engine not loaded.
#include "quarvel/Quarvel.h"
#include "support/ScanRecorder.h"
#include "support/StressRounds.h"
#include "support/TempDir.h"
#include "support/TestSignatures.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <thread>

namespace {

using namespace quarvel::test;

constexpr const char* kInfected = "uninit test: infected content\n";
constexpr const char* kClean = "uninit test: clean content\n";

std::size_t threadCount() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

// Waits until no more threads run than `count`; false when some still run after a long while.
bool waitForThreads(std::size_t count) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (threadCount() > count) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class UninitDuringScan : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Before any scan; a thread started first lets a runtime start what it starts with the
        // first thread (a sanitizer's helper), so that only scan threads come on top.
        std::thread([] {}).join();
        s_idleThreads = threadCount();
        clearDatabases();
        s_name = addHashSignature("Uninit.Digest", kInfected);
        ASSERT_TRUE(Quarvel::init());
    }
    void SetUp() override { ASSERT_TRUE(Quarvel::init()); }

    static inline std::string s_name;
    static inline std::size_t s_idleThreads = 0;
};

TEST_F(UninitDuringScan, AFolderScanFinishesItsFilesWithItsEngine) {
    TempDir dir;
    constexpr int kFiles = 20;
    for (int i = 0; i < kFiles; ++i) {
        dir.write("f" + std::to_string(i), i % 4 == 3 ? kInfected : kClean);
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool inFirstCallback = false;
    bool released = false;

    FolderScanRecorder scan;
    Quarvel::scanFolder(dir.native(), scan.callback([&](const FolderResult& result) {
        if (result.index == 1) {
            std::unique_lock lock(mutex);
            inFirstCallback = true;
            changed.notify_all();
            changed.wait(lock, [&] { return released; });
        }
    }));
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return inFirstCallback; });
    }
    EXPECT_TRUE(Quarvel::uninit());
    // New scans see no engine; a new one may be loaded while the old scan still runs.
    FolderScanRecorder refused;
    Quarvel::scanFolder(dir.native(), refused.callback());
    ASSERT_TRUE(refused.waitForEnd());
    EXPECT_EQ(refused.results(), (std::vector<FolderResult>{{-1, "init failed", dir.native(), 0, 0}}));
    ASSERT_TRUE(Quarvel::init());
    EXPECT_TRUE(Quarvel::uninit());
    {
        std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    ASSERT_TRUE(scan.waitForEnd());

    const auto results = scan.results();
    ASSERT_EQ(results.size(), static_cast<std::size_t>(kFiles));
    int infected = 0;
    for (long i = 0; i < kFiles; ++i) {
        EXPECT_EQ(results[i].index, i + 1);
        EXPECT_EQ(results[i].total, kFiles);
        EXPECT_TRUE(results[i].code == 0 || (results[i].code == 1 && results[i].text == s_name))
            << results[i];
        infected += results[i].code;
    }
    EXPECT_EQ(infected, kFiles / 4);
}

TEST_F(UninitDuringScan, FileScansStartedJustBeforeAllFinish) {
    TempDir dir;
    const std::string infected = dir.write("infected", kInfected);
    const std::string clean = dir.write("clean", kClean);
    const int kScans = stressRounds(16);
    std::vector<FileScanRecorder> scans(kScans);
    for (int i = 0; i < kScans; ++i) {
        Quarvel::scanFile(i % 2 ? infected : clean, scans[i].callback());
    }
    EXPECT_TRUE(Quarvel::uninit());
    for (int i = 0; i < kScans; ++i) {
        ASSERT_TRUE(scans[i].waitForEnd());
        const FileResult expected =
            i % 2 ? FileResult{1, s_name, infected} : FileResult{0, "No viruses detected", clean};
        EXPECT_EQ(scans[i].results(), std::vector<FileResult>{expected});
    }
}

TEST_F(UninitDuringScan, ConcurrentFolderScansShareOneEngine) {
    TempDir dir;
    for (int i = 0; i < 8; ++i) {
        dir.write("f" + std::to_string(i), i == 5 ? kInfected : kClean);
    }
    std::vector<FolderScanRecorder> scans(6);
    for (auto& scan : scans) {
        Quarvel::scanFolder(dir.native(), scan.callback());
    }
    EXPECT_TRUE(Quarvel::uninit());
    for (auto& scan : scans) {
        ASSERT_TRUE(scan.waitForEnd());
        const auto results = scan.results();
        ASSERT_EQ(results.size(), 8u);
        int infected = 0;
        for (const auto& result : results) {
            infected += result.code;
        }
        EXPECT_EQ(infected, 1);
    }
}

// Last in this file: the scans without a target cannot be waited for, and nothing here stops
// folder scans, which they could disturb by clearing the stop flag.
TEST_F(UninitDuringScan, ACallbackWithoutTargetIsNeverCalledAndTheScanRuns) {
    TempDir dir;
    const std::string file = dir.write("infected", kInfected);
    Quarvel::scanFile(file, ScanCallback{});
    Quarvel::scanFolder(dir.native(), FolderScanCallback{});
    FileScanRecorder after;
    Quarvel::scanFile(file, after.callback());
    ASSERT_TRUE(after.waitForEnd());
    EXPECT_EQ(after.results(), (std::vector<FileResult>{{1, s_name, file}}));
    // Nothing tells when the two scans end: wait for their threads to go, so that they have
    // let go of the engine before uninit frees it, and none still runs when the process exits.
    ASSERT_TRUE(waitForThreads(s_idleThreads)) << "scan threads still running";
    EXPECT_TRUE(Quarvel::uninit());
}

} // namespace
