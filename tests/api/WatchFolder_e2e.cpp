/*
 * Each test starts a watch on a temporary folder, changes files below it and examines what the
 * callback received. WatchRecorder is the meeting point: the watch's thread appends results under
 * a mutex while the test thread waits for a given path or takes a copy of the list. A watch has to
 * be started before the files it should report are written. Stopping it yields one closing result
 * with code -2 and the watched folder as its path.
 */
#include "ScanFixture.h"
#include "support/TempDir.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

using namespace quarvel::test;
namespace fs = std::filesystem;

// The thread is kept so that a test can check that the callbacks share one thread and that it is
// not the caller's.
struct WatchResult {
    int code;
    std::string text;
    std::string path;
    std::thread::id thread;
};

// The callbacks of one watch, and a way to wait for one.
class WatchRecorder {
public:
    ScanCallback callback(std::function<void()> onFirst = {}) {
        return [this, onFirst](int code, std::string text, std::string path) {
            {
                const std::lock_guard lock(m_mutex);
                m_results.push_back({code, std::move(text), std::move(path), std::this_thread::get_id()});
                m_changed.notify_all();
            }
            // onFirst runs after the inner block has released the mutex, so it may stop the watch
            // without holding up threads that read the results. The closing result is at least the
            // second, so it does not trigger onFirst again.
            if (onFirst && m_results.size() == 1) {
                onFirst();
            }
        };
    }
    std::optional<WatchResult> waitFor(const std::string& path) {
        std::unique_lock lock(m_mutex);
        std::optional<WatchResult> found;
        // Results that came before the call are found too, since the predicate runs before the
        // first wait. The loop does not break, so the latest result for a path wins. After 60
        // seconds without a match the return value is empty.
        m_changed.wait_for(lock, std::chrono::seconds(60), [&] {
            for (const WatchResult& result : m_results) {
                if (result.path == path) {
                    found = result;
                }
            }
            return found.has_value();
        });
        return found;
    }
    std::vector<WatchResult> results() {
        const std::lock_guard lock(m_mutex);
        return m_results;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<WatchResult> m_results;
};

// Each file once it is closed, on the watch's one thread; stopWatchFolder returns after the
// watch's last callback, and nothing comes after it.
TEST(WatchFolder, ReportsEachClosedFileOnItsThreadAndStopWaitsForTheLastCallback) {
    const TempDir dir;
    WatchRecorder watch;
    ASSERT_TRUE(Quarvel::watchFolder(dir.native(), watch.callback()));
    const std::string infected = dir.write("infected.txt", kHashInfected);
    // This folder is made after the watch began, so the nested file is only reported if new
    // subfolders are watched as well.
    fs::create_directories(dir.path() / "later");
    const std::string nested = dir.write("later/clean.txt", kClean);

    const auto found = watch.waitFor(infected);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->code, 1);
    EXPECT_EQ(found->text, hashName());
    const auto clean = watch.waitFor(nested);
    ASSERT_TRUE(clean);
    EXPECT_EQ(clean->code, 0);
    EXPECT_EQ(clean->text, kCleanText);

    Quarvel::stopWatchFolder();
    // The list can be read right after the stop, without waiting, because stopWatchFolder returns
    // only after the closing callback.
    const auto results = watch.results();
    ASSERT_FALSE(results.empty());
    EXPECT_EQ(results.back().code, -2);
    EXPECT_EQ(results.back().text, "watch stopped");
    EXPECT_EQ(results.back().path, dir.native());
    for (const WatchResult& result : results) {
        EXPECT_EQ(result.thread, results.front().thread);
        EXPECT_NE(result.thread, std::this_thread::get_id());
    }
    dir.write("after.txt", kHashInfected);
    EXPECT_EQ(watch.results().size(), results.size()) << "a callback after the stop";
}

// A stop from inside a callback cannot wait for that callback: it returns, and the watch ends.
TEST(WatchFolder, AStopInsideTheCallbackEndsTheWatch) {
    const TempDir dir;
    WatchRecorder watch;
    ASSERT_TRUE(Quarvel::watchFolder(dir.native(), watch.callback([] { Quarvel::stopWatchFolder(); })));
    dir.write("first.txt", kClean);
    // The closing result carries the folder's own path, so waiting for that path means waiting for
    // the end of the watch.
    EXPECT_TRUE(watch.waitFor(dir.native())) << "no last callback";
    EXPECT_EQ(watch.results().back().code, -2);
}

TEST(WatchFolder, AFolderThatCannotBeWatchedIsRefusedWithoutACallback) {
    const TempDir dir;
    const std::string file = dir.write("file.txt", kClean);
    dir.mkdir(".KVXISOLateDrive");
    WatchRecorder watch;
    const struct {
        std::string folder;
        int error;
    } cases[] = {
        {dir.native() + "/missing", ENOENT}, {file, ENOTDIR}, {dir.native() + "/.KVXISOLateDrive", EPERM}};
    for (const auto& refused : cases) {
        // Cleared each time, so that an error left by the previous case cannot satisfy the check.
        errno = 0;
        EXPECT_FALSE(Quarvel::watchFolder(refused.folder, watch.callback())) << refused.folder;
        EXPECT_EQ(errno, refused.error) << refused.folder;
    }
    // With no watch running, the stop must return and must not produce a closing result either.
    Quarvel::stopWatchFolder();
    EXPECT_TRUE(watch.results().empty());
}

// A store under the watched folder is not watched: what a move puts there is not scanned again.
TEST(WatchFolder, AStoreUnderTheFolderIsNotWatched) {
    const TempDir dir;
    dir.mkdir(".KVXISOLateDrive");
    WatchRecorder watch;
    ASSERT_TRUE(Quarvel::watchFolder(dir.native(), watch.callback()));
    dir.write(".KVXISOLateDrive/stored.isofile", kHashInfected);
    // Written after the stored file, so that its result marks a point by which a report about the
    // store should have shown up.
    const std::string seen = dir.write("seen.txt", kClean);
    ASSERT_TRUE(watch.waitFor(seen));
    Quarvel::stopWatchFolder();
    for (const WatchResult& result : watch.results()) {
        // The closing result is checked too, and its path is the watched folder, so that folder
        // must not lie inside a store itself.
        EXPECT_EQ(result.path.find(".KVXISOLateDrive"), std::string::npos) << result.path;
    }
}

} // namespace
