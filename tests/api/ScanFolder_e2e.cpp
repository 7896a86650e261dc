/*
 * Each test builds a small tree, scans it and checks the sequence of results: one per file, with a
 * 1-based index and a total fixed when the scan begins. flatFolder and fullScan work as a pair:
 * the first creates files and returns their paths in listing order, the second turns those paths
 * into the results of an undisturbed scan. Tests that cut a scan short trim that list and, for a
 * stop, append the closing result. Code that must act in the middle of a scan does so inside the
 * callback, which holds up that scan until it returns.
 */
#include "ScanFixture.h"
#include "support/NoFileAccessOverride.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <stdexcept>

namespace {

using namespace quarvel::test;
namespace fs = std::filesystem;

// A flat folder of `count` files, the ones whose number is in `infected` infected; returns the
// native paths in listing order, which is the order a scan reports them.
std::vector<std::string> flatFolder(const TempDir& dir, int count, std::vector<int> infected = {}) {
    // The numbers in `infected` are those in the file names, not positions in the returned paths,
    // because the file system may list file-2.txt before file-1.txt.
    for (int i = 1; i <= count; ++i) {
        const bool bad = std::find(infected.begin(), infected.end(), i) != infected.end();
        dir.write("file-" + std::to_string(i) + ".txt", bad ? kHashInfected : kClean);
    }
    // The scan joins the names with the system's separator (a backslash on Windows).
    std::vector<std::string> paths;
    // Listing comes after the last write, so the order is taken from the finished folder.
    for (const std::string& name : listing(dir.native())) {
        paths.push_back(dir.native() + static_cast<char>(fs::path::preferred_separator) + name);
    }
    return paths;
}

// What a scan of the folder reports when it runs to the end.
std::vector<FolderResult> fullScan(const std::vector<std::string>& paths) {
    std::vector<FolderResult> results;
    const long total = static_cast<long>(paths.size());
    for (long i = 0; i < total; ++i) {
        // The content is read back because a path's place in the list does not tell whether that
        // file was written infected. Call this while the files still exist and can be read.
        std::ifstream in(paths[i]);
        const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Only the hash sample is recognised, which is enough for flatFolder; a file with the body
        // pattern would be expected clean.
        const bool bad = content == kHashInfected;
        results.push_back({bad ? 1 : 0, bad ? hashName() : kCleanText, paths[i], i + 1, total});
    }
    return results;
}

TEST(ScanFolder, NothingToScanGivesOneEmptyResult) {
    TempDir dir;
    const std::string file = dir.write("file.txt", kHashInfected);
    dir.mkdir("empty");
    dir.mkdir("hollow/a/b");
    // The store's files are infected, so a scan that walked into it would give code 1 instead of
    // the empty result.
    dir.write(".KVXISOLateDrive/stored.isofile", kHashInfected);
    dir.write(".KVXISOLateDrive/sub/more.txt", kHashInfected);
    ScopedEnv drives("QUARVEL_DRIVES", "T=" + dir.native());
    const std::string root = dir.native();

    for (const std::string& folder :
         {root + "/missing", file, root + "/empty", root + "/hollow", root + "/.KVXISOLateDrive",
          root + "/.KVXISOLateDrive/sub", std::string("T:\\.KVXISOLateDrive"), std::string("T:\\missing"),
          std::string("Q:\\"), std::string("\\\\server\\share")}) {
        // Code 0 with an empty text, index 0 and total 0 means that nothing was scanned; a clean
        // file has kCleanText and an index from 1. The folder comes back in the form it was asked
        // for, even for a drive or share that does not resolve.
        EXPECT_EQ(scanFolderAndWait(folder), (std::vector<FolderResult>{{0, "", folder, 0, 0}}));
    }
}

// A folder that cannot be listed is not an empty one: it is reported as a path that cannot be
// opened, at its place in the walk and counted in the total, and the rest is scanned.
TEST(ScanFolder, AFolderThatCannotBeListedIsOneResultOfItsOwn) {
    TempDir dir;
    dir.write("a/clean.txt", kClean);
    dir.write("locked/deeper/inside.txt", kHashInfected);
    dir.write("z/clean.txt", kClean);
    fs::permissions(dir.path() / "locked", fs::perms::none);
    const std::string root = dir.native();

    NoFileAccessOverride asUser; // so that "locked" cannot be listed, as for a user
    const auto results = scanFolderAndWait(root);
    // The three are a/clean.txt, the folder "locked" itself and z/clean.txt. The file below
    // "locked" is neither reported nor counted.
    ASSERT_EQ(results.size(), 3u);
    long index = 0;
    for (const auto& result : results) {
        EXPECT_EQ(result.index, ++index);
        EXPECT_EQ(result.total, 3);
        if (result.path == root + "/locked") {
            EXPECT_EQ(result.code, kCannotOpen);
            EXPECT_EQ(result.text, kCannotOpenText);
        } else {
            EXPECT_EQ(result.code, 0) << result.path;
        }
    }
    // The loop accepts "locked" at any position, as listing order varies; this makes sure that it
    // did turn up, exactly once.
    EXPECT_EQ(
        std::count_if(results.begin(), results.end(), [](const auto& r) { return r.code == kCannotOpen; }),
        1);

    // The folder scanned itself, and one below a folder that lets nothing through.
    EXPECT_EQ(scanFolderAndWait(root + "/locked"),
              (std::vector<FolderResult>{{kCannotOpen, kCannotOpenText, root + "/locked", 1, 1}}));
    // The parent blocks the way to "deeper", so this is a path that cannot be opened, with index
    // and total 1, and not the empty result that a missing folder gives.
    EXPECT_EQ(scanFolderAndWait(root + "/locked/deeper"),
              (std::vector<FolderResult>{{kCannotOpen, kCannotOpenText, root + "/locked/deeper", 1, 1}}));
}

TEST(ScanFolder, ReportsEveryFileInListingOrderWithIndexAndTotal) {
    TempDir dir;
    const auto paths = flatFolder(dir, 3, {2});
    EXPECT_EQ(scanFolderAndWait(dir.native()), fullScan(paths));
}

TEST(ScanFolder, WalksTheTreeOnceAndReportsPathsInTheHostsForm) {
    TempDir dir;
    dir.write("top clean.txt", kClean);
    dir.write("sub/it's \"digest\" caf\xe9.txt", kHashInfected);
    dir.write("sub/deeper/body.bin", std::string("..") + kBodyPattern + "..");
    dir.write(".KVXISOLateDrive/stored.isofile", kHashInfected); // skipped
    dir.write(".kvxisolatedrive/case.txt", kClean);              // walked
    // On Linux a backslash is an ordinary character in a name. In the T: form it would read as a
    // separator and the path would seem to climb out of the folder, so it has to be replaced.
    dir.write("evil\\..\\..\\important.txt", kHashInfected);     // one name, backslashes in it
    // The link's target is relative to "sub". If the walk followed it, files would be reported
    // again and the count would exceed five.
    fs::create_directory_symlink("..", dir.path() / "sub/up");   // a loop back to the top
    ScopedEnv drives("QUARVEL_DRIVES", "T=" + dir.native());

    const auto results = scanFolderAndWait("T:\\");
    // Sorting a copy gives fixed positions for the path checks, while `results` keeps the order of
    // arrival for the index checks at the end.
    std::vector<FolderResult> byPath = results;
    std::sort(byPath.begin(), byPath.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    ASSERT_EQ(byPath.size(), 5u);
    // Characters a drive-form name cannot hold are U+F000 plus the character (UTF-8 EF 80/81 xx).
    EXPECT_EQ(byPath[0].path, "T:\\.kvxisolatedrive\\case.txt");
    // A backslash is 0x5c, so it becomes U+F05C, which is EF 81 9C in UTF-8.
    EXPECT_EQ(byPath[1].path, "T:\\evil\xef\x81\x9c..\xef\x81\x9c..\xef\x81\x9cimportant.txt");
    EXPECT_EQ(byPath[2].path, "T:\\sub\\deeper\\body.bin");
    // A quote is 0x22 and becomes U+F022, or EF 80 A2. The literal is split because the d of
    // "digest" is a hex digit and would be read as part of the escape. The lone byte \xe9 passes
    // through unchanged.
    EXPECT_EQ(byPath[3].path, "T:\\sub\\it's \xef\x80\xa2"
                              "digest\xef\x80\xa2 caf\xe9.txt");
    EXPECT_EQ(byPath[4].path, "T:\\top clean.txt");
    EXPECT_EQ(std::make_pair(byPath[0].code, byPath[0].text), std::make_pair(0, kCleanText));
    EXPECT_EQ(std::make_pair(byPath[1].code, byPath[1].text), std::make_pair(1, hashName()));
    EXPECT_EQ(std::make_pair(byPath[2].code, byPath[2].text), std::make_pair(1, bodyName()));
    EXPECT_EQ(std::make_pair(byPath[3].code, byPath[3].text), std::make_pair(1, hashName()));
    EXPECT_EQ(std::make_pair(byPath[4].code, byPath[4].text), std::make_pair(0, kCleanText));
    for (long i = 0; i < 5; ++i) {
        EXPECT_EQ(results[i].index, i + 1);
        EXPECT_EQ(results[i].total, 5);
    }
}

TEST(ScanFolder, AFileThatFailsIsReportedAndTheScanGoesOn) {
    TempDir dir;
    const auto paths = flatFolder(dir, 4);
    const std::string locked = paths[3];
    fs::permissions(locked, fs::perms::none);

    // The first callback removes the second and third file: they vanish between listing and
    // scanning.
    NoFileAccessOverride asUser;
    FolderScanRecorder scan;
    // The scan waits for this callback, so both files are gone before it reaches them. The total
    // stays 4 because it was counted beforehand.
    Quarvel::scanFolder(dir.native(), scan.callback([&](const FolderResult& result) {
        if (result.index == 1) {
            fs::remove(paths[1]);
            fs::remove(paths[2]);
        }
    }));
    ASSERT_TRUE(scan.waitForEnd());
    const auto results = scan.results();
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0], (FolderResult{0, kCleanText, paths[0], 1, 4}));
    EXPECT_EQ(results[1], (FolderResult{kCannotOpen, kCannotOpenText, paths[1], 2, 4}));
    EXPECT_EQ(results[2], (FolderResult{kCannotOpen, kCannotOpenText, paths[2], 3, 4}));
    // The exact code for an unreadable file is left open; it must only be an error whose text
    // agrees with getErrorMsg.
    EXPECT_NE(results[3].code, 0);
    EXPECT_EQ(results[3].text, Quarvel::getErrorMsg(results[3].code));
    EXPECT_EQ(results[3].path, locked);
}

TEST(ScanFolder, AStopDuringTheScanEndsItBeforeTheNextFile) {
    TempDir dir;
    const auto paths = flatFolder(dir, 10, {1, 2});
    FolderScanRecorder scan;
    Quarvel::scanFolder(dir.native(), scan.callback([](const FolderResult& result) {
        if (result.index == 4) {
            Quarvel::stopScanFolder();
        }
    }));
    ASSERT_TRUE(scan.waitForEnd());

    // Results 1 to 4 stay as in a full scan. The stop adds a fifth that names the file it kept
    // from being scanned, with that file's index 5 and the unchanged total 10.
    auto expected = fullScan(paths);
    expected.resize(4);
    expected.push_back({-2, "stoped scan file", paths[4], 5, 10});
    EXPECT_EQ(scan.results(), expected);
}

TEST(ScanFolder, AStopMadeWhenNoScanRunsDoesNotStopTheNextScan) {
    TempDir dir;
    const auto paths = flatFolder(dir, 3, {1});
    Quarvel::stopScanFolder();
    // The full list is expected, so an earlier stop must not carry over into a scan started after
    // it.
    EXPECT_EQ(scanFolderAndWait(dir.native()), fullScan(paths));
}

// Holds each scan in its first callback until both are there and the stop has been made.
class Gate {
public:
    void arriveAndWait() {
        std::unique_lock lock(m_mutex);
        ++m_arrived;
        m_changed.notify_all();
        // The predicate is tested before sleeping, so a thread that arrives after open() passes
        // straight through.
        m_changed.wait(lock, [this] { return m_open; });
    }
    void waitForArrivals(int count) {
        std::unique_lock lock(m_mutex);
        // The comparison is for equality, so `count` must be the number of threads that will
        // arrive before the gate opens, each of them once.
        m_changed.wait(lock, [&] { return m_arrived == count; });
    }
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_arrived = 0;
    bool m_open = false;
};

TEST(ScanFolder, OneStopEndsTwoScansThatRunTogether) {
    TempDir first;
    TempDir second;
    const auto firstPaths = flatFolder(first, 5, {1});
    const auto secondPaths = flatFolder(second, 7);
    Gate gate;
    auto holdAtFirst = [&gate](const FolderResult& result) {
        // Only the first result arrives at the gate, which keeps it at one arrival per scan.
        if (result.index == 1) {
            gate.arriveAndWait();
        }
    };
    FolderScanRecorder a;
    FolderScanRecorder b;
    Quarvel::scanFolder(first.native(), a.callback(holdAtFirst));
    Quarvel::scanFolder(second.native(), b.callback(holdAtFirst));
    // Both scans must be running before the stop is made; one that started after it would run to
    // its end, as the test above shows.
    gate.waitForArrivals(2);
    Quarvel::stopScanFolder();
    gate.open();
    ASSERT_TRUE(a.waitForEnd());
    ASSERT_TRUE(b.waitForEnd());

    auto expectedA = fullScan(firstPaths);
    expectedA.resize(1);
    expectedA.push_back({-2, "stoped scan file", firstPaths[1], 2, 5});
    auto expectedB = fullScan(secondPaths);
    expectedB.resize(1);
    expectedB.push_back({-2, "stoped scan file", secondPaths[1], 2, 7});
    EXPECT_EQ(a.results(), expectedA);
    EXPECT_EQ(b.results(), expectedB);
}

TEST(ScanFolder, AStopAtTheLastFileLetsTheScanFinish) {
    TempDir dir;
    const auto paths = flatFolder(dir, 3);
    FolderScanRecorder scan;
    Quarvel::scanFolder(dir.native(), scan.callback([](const FolderResult& result) {
        // No file is left for the stop to hold back, so the expected list has three normal results
        // and no -2 entry.
        if (result.index == 3) {
            Quarvel::stopScanFolder();
        }
    }));
    ASSERT_TRUE(scan.waitForEnd());
    EXPECT_EQ(scan.results(), fullScan(paths));
}

TEST(ScanFolder, ACallbackThatThrowsEndsThatScanAndNothingElse) {
    TempDir dir;
    const auto paths = flatFolder(dir, 5, {1});
    FolderScanRecorder scan;
    Quarvel::scanFolder(dir.native(), scan.callback([](const FolderResult& result) {
        if (result.index == 2) {
            throw std::runtime_error("host fault");
        }
    }));
    ASSERT_TRUE(scan.waitForEnd());
    auto expected = fullScan(paths);
    // Unlike a stop, a throw leaves no closing result: the list simply ends with the one whose
    // callback threw.
    expected.resize(2);
    EXPECT_EQ(scan.results(), expected);
    EXPECT_EQ(scanFolderAndWait(dir.native()), fullScan(paths));
}

} // namespace
