#include "platform/FolderWatch.h"
#include "support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <thread>

namespace fs = std::filesystem;
using quarvel::platform::FolderChange;
using quarvel::platform::FolderWatch;
using quarvel::test::TempDir;

namespace {

using Kind = FolderChange::Kind;

// A watch whose changes a thread of its own collects, and a way to wait for one.
class Collector {
public:
    explicit Collector(FolderWatch watch) : m_watch(std::move(watch)), m_thread([this] { collect(); }) {}
    ~Collector() {
        m_watch.stop();
        m_thread.join();
    }

    // Waits (generously) until a change of the kind for the path has come.
    bool waitFor(Kind kind, const fs::path& path) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(60),
                                  [&] { return countLocked(kind, path) > 0; });
    }
    int count(Kind kind, const fs::path& path) {
        const std::lock_guard lock(m_mutex);
        return countLocked(kind, path);
    }
    // What came, for a failure's message.
    std::string seen() {
        const std::lock_guard lock(m_mutex);
        std::string text;
        for (const FolderChange& change : m_changes) {
            text += std::to_string(static_cast<int>(change.kind)) + " " + change.path + "\n";
        }
        return text;
    }
    bool ended() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_ended; });
    }

private:
    int countLocked(Kind kind, const fs::path& path) const {
        return static_cast<int>(
            std::count_if(m_changes.begin(), m_changes.end(), [&](const FolderChange& change) {
                return change.kind == kind && fs::path(change.path) == path;
            }));
    }

    void collect() {
        for (;;) {
            auto changes = m_watch.wait();
            const std::lock_guard lock(m_mutex);
            if (!changes || changes->empty()) {
                m_ended = true;
                m_changed.notify_all();
                return;
            }
            m_changes.insert(m_changes.end(), changes->begin(), changes->end());
            m_changed.notify_all();
        }
    }

    FolderWatch m_watch;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<FolderChange> m_changes;
    bool m_ended = false;
    std::thread m_thread; // last: it uses the members above
};

FolderWatch started(const TempDir& folder, FolderWatch::SkipFolder skip = {}) {
    auto watch = FolderWatch::start(folder.native(), std::move(skip));
    if (!watch) {
        ADD_FAILURE() << "cannot watch " << folder.native() << ": error " << watch.error().code;
        std::abort();
    }
    return std::move(*watch);
}

} // namespace

// A file is reported when it is closed, once, and not while it is being written: a later file
// that is closed comes first.
TEST(FolderWatch, AFileIsReportedOnceAfterItsCloseNotWhileWritten) {
    const TempDir folder;
    Collector changes(started(folder));
    const fs::path growing = folder.path() / "growing.bin";
    std::ofstream writing(growing, std::ios::binary);
    writing << std::string(64 * 1024, 'a') << std::flush;
    const std::string done = folder.write("done.txt", "closed\n");
    ASSERT_TRUE(changes.waitFor(Kind::file, done));
    EXPECT_EQ(changes.count(Kind::file, growing), 0) << "reported while still being written";

    writing << std::string(64 * 1024, 'b') << std::flush;
    writing.close();
    ASSERT_TRUE(changes.waitFor(Kind::file, growing));
    const std::string after = folder.write("after.txt", "closed\n");
    ASSERT_TRUE(changes.waitFor(Kind::file, after));
    EXPECT_EQ(changes.count(Kind::file, growing), 1);
}

TEST(FolderWatch, AFileMovedInIsReported) {
    const TempDir outside;
    const TempDir folder;
    Collector changes(started(folder));
    const std::string made = outside.write("arrives.txt", "content\n");
    fs::rename(made, folder.path() / "arrives.txt");
    EXPECT_TRUE(changes.waitFor(Kind::file, folder.path() / "arrives.txt"));
}

// A tree made after the start is reported as a folder to list, and is watched down to its last
// folder.
TEST(FolderWatch, FoldersMadeLaterAreWatched) {
    const TempDir folder;
    Collector changes(started(folder));
    fs::create_directories(folder.path() / "later/a/b/c");
    ASSERT_TRUE(changes.waitFor(Kind::folder, folder.path() / "later"));
    // Changes come in order: once a file written after the folders is reported, every folder
    // made before it is watched (a file written earlier would be found by listing the folder).
    const std::string after = folder.write("after.txt", "content\n");
    ASSERT_TRUE(changes.waitFor(Kind::file, after));
    const std::string inside = folder.write("later/a/b/c/file.txt", "content\n");
    EXPECT_TRUE(changes.waitFor(Kind::file, inside)) << changes.seen();
}

TEST(FolderWatch, ADeepTreeIsWatchedToItsLastFolder) {
    const TempDir folder;
    std::string deep = "deep";
    for (int level = 0; level < 40; ++level) {
        deep += "/d" + std::to_string(level);
    }
    folder.mkdir(deep);
    Collector changes(started(folder));
    const std::string deepFile = folder.write(deep + "/file.txt", "content\n");
    EXPECT_TRUE(changes.waitFor(Kind::file, deepFile)) << changes.seen();
}

TEST(FolderWatch, SkippedFoldersAreNeitherWatchedNorReported) {
    const TempDir folder;
    folder.mkdir("kept/away");
    Collector changes(
        started(folder, [](const std::string& path) { return fs::path(path).filename() == "kept"; }));
    const std::string away = folder.write("kept/away/x.txt", "content\n");
    fs::create_directories(folder.path() / "other/kept");
    const std::string madeLater = folder.write("other/kept/y.txt", "content\n");
    const std::string seen = folder.write("seen.txt", "content\n");
    ASSERT_TRUE(changes.waitFor(Kind::file, seen));
    ASSERT_TRUE(changes.waitFor(Kind::folder, folder.path() / "other"));
    EXPECT_EQ(changes.count(Kind::file, away), 0);
    EXPECT_EQ(changes.count(Kind::file, madeLater), 0);
}

TEST(FolderWatch, ARemovedFolderEndsTheWatch) {
    const TempDir parent;
    const fs::path watched = parent.path() / "watched";
    fs::create_directories(watched / "sub");
    auto watch = FolderWatch::start(watched.string());
    ASSERT_TRUE(watch);
    Collector changes(std::move(*watch));
    fs::remove_all(watched);
    ASSERT_TRUE(changes.waitFor(Kind::gone, watched));
    EXPECT_TRUE(changes.ended());
}

TEST(FolderWatch, StopWakesTheWaitingThread) {
    const TempDir folder;
    Collector changes(started(folder));
    // The collector's thread waits; its destructor stops the watch and joins it.
}

TEST(FolderWatch, AFolderThatCannotBeWatchedIsAnError) {
    const TempDir folder;
    const auto missing = FolderWatch::start((folder.path() / "missing").string());
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().notFound());
    const auto file = FolderWatch::start(folder.write("file.txt", "x"));
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().code, ENOTDIR);
}

namespace {

// The system's queue of one watch, made small for the watches started while it lives.
class SmallQueue {
public:
    static constexpr const char* kSetting = "/proc/sys/fs/inotify/max_queued_events";
    explicit SmallQueue(int events) {
        std::ifstream(kSetting) >> m_before;
        std::ofstream(kSetting) << events;
        int now = 0;
        std::ifstream(kSetting) >> now;
        m_set = now == events;
    }
    ~SmallQueue() {
        if (m_before > 0) {
            std::ofstream(kSetting) << m_before;
        }
    }
    bool set() const { return m_set; }

private:
    int m_before = 0;
    bool m_set = false;
};

} // namespace

// Changes the queue had no room for are not reported one by one: the watch asks for the whole
// folder to be listed again, and keeps watching.
TEST(FolderWatch, AnOverflowAsksForARescanAndTheWatchGoesOn) {
    const TempDir folder;
    folder.mkdir("many");
    std::optional<FolderWatch> watch;
    {
        const SmallQueue small(8); // only while the watch is made: the queue keeps its size
        if (!small.set()) {
            GTEST_SKIP() << "cannot set " << SmallQueue::kSetting << " (needs root)";
        }
        watch.emplace(started(folder));
    }
    // Nothing takes the changes while they are made: the queue overflows for certain.
    for (int i = 0; i < 64; ++i) {
        folder.write("many/f" + std::to_string(i), "x");
    }
    Collector changes(std::move(*watch));
    ASSERT_TRUE(changes.waitFor(Kind::rescan, folder.path()));
    const std::string later = folder.write("many/later.txt", "x");
    EXPECT_TRUE(changes.waitFor(Kind::file, later));
}

// Windows: changes that do not fit the buffer are dropped by the system, and the watch asks for a
// rescan.
TEST(FolderWatch, ABufferTooSmallForTheChangesAsksForARescan) {
    if (FolderWatch::watchLimitSetting()[0] != '\0') {
        GTEST_SKIP() << "here the system's queue overflows, not the buffer (AnOverflowAsksForARescan...)";
    }
    const TempDir folder;
    FolderWatch::setBufferBytes(0); // the least the system takes
    std::optional<FolderWatch> watch(started(folder));
    FolderWatch::setBufferBytes(64 * 1024);
    for (int i = 0; i < 200; ++i) {
        folder.write("file-with-a-long-name-" + std::to_string(i) + ".txt", "x");
    }
    Collector changes(std::move(*watch));
    EXPECT_TRUE(changes.waitFor(Kind::rescan, folder.path())) << changes.seen();
}
