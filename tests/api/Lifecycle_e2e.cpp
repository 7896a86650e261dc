// The library's states in one process, in order: no engine, engine not loaded, engine loaded,
// and back. The tests of this file build on each other and run in the order written.
#include "quarvel/Quarvel.h"
#include "support/ScanRecorder.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/TestSignatures.h"

#include <cstdlib>
#include <dirent.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

using namespace quarvel::test;

constexpr const char* kInfectedContent = "lifecycle test: infected content\n";

// One infected file in a folder of its own.
struct Sample {
    TempDir dir;
    std::string file = dir.write("infected.txt", kInfectedContent);
};

std::vector<FileResult> scanFileAndWait(const std::string& path) {
    FileScanRecorder scan;
    Quarvel::scanFile(path, scan.callback());
    EXPECT_TRUE(scan.waitForEnd());
    return scan.results();
}

std::vector<FolderResult> scanFolderAndWait(const std::string& path) {
    FolderScanRecorder scan;
    Quarvel::scanFolder(path, scan.callback());
    EXPECT_TRUE(scan.waitForEnd());
    return scan.results();
}

bool everyThreadOnProcessor3() {
    DIR* dir = ::opendir("/proc/self/task");
    bool all = dir != nullptr;
    while (const dirent* entry = dir != nullptr ? ::readdir(dir) : nullptr) {
        const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
        cpu_set_t set;
        if (tid > 0 && ::sched_getaffinity(tid, sizeof set, &set) == 0) {
            all = all && CPU_COUNT(&set) == 1 && CPU_ISSET(3, &set);
        }
    }
    if (dir != nullptr) {
        ::closedir(dir);
    }
    return all;
}

int processorsOfThisThread() {
    cpu_set_t set;
    return ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
}

// Lets the calling thread run on any processor again; true when it then has more than one.
bool unpinThisThread() {
    cpu_set_t all;
    CPU_ZERO(&all);
    for (long cpu = 0; cpu < ::sysconf(_SC_NPROCESSORS_CONF) && cpu < CPU_SETSIZE; ++cpu) {
        CPU_SET(cpu, &all);
    }
    return ::sched_setaffinity(0, sizeof all, &all) == 0 && processorsOfThisThread() > 1;
}

TEST(Lifecycle, BeforeInitNothingIsScannedAndNothingCalledBack) {
    Sample sample;
    EXPECT_TRUE(scanFileAndWait(sample.file).empty());
    EXPECT_TRUE(scanFolderAndWait(sample.dir.native()).empty());
    Quarvel::stopScanFolder();
    EXPECT_FALSE(Quarvel::uninit());
    EXPECT_STREQ(Quarvel::getErrorMsg(0), "No viruses detected");
    EXPECT_STREQ(Quarvel::getErrorMsg(8), "Can't open file or directory");
}

TEST(Lifecycle, AFailedLoadReportsMinusOneUntilALaterInitSucceeds) {
    Sample sample;
    clearDatabases(); // an empty database folder cannot be loaded
    EXPECT_FALSE(Quarvel::init());
    EXPECT_EQ(scanFileAndWait(sample.file), (std::vector<FileResult>{{-1, "", sample.file}}));
    EXPECT_EQ(scanFolderAndWait(sample.dir.native()),
              (std::vector<FolderResult>{{-1, "init failed", sample.dir.native(), 0, 0}}));
    EXPECT_TRUE(Quarvel::uninit()) << "nothing loaded, nothing to free";

    const std::string name = addHashSignature("Lifecycle.Hash", kInfectedContent);
    addBrokenDatabase(); // one bad file spoils the whole load
    EXPECT_FALSE(Quarvel::init());
    EXPECT_EQ(scanFileAndWait(sample.file), (std::vector<FileResult>{{-1, "", sample.file}}));

    clearDatabases();
    addHashSignature("Lifecycle.Hash", kInfectedContent);
    ASSERT_TRUE(Quarvel::init());
    EXPECT_EQ(scanFileAndWait(sample.file), (std::vector<FileResult>{{1, name, sample.file}}));
    EXPECT_EQ(scanFolderAndWait(sample.dir.native()),
              (std::vector<FolderResult>{{1, name, sample.file, 1, 1}}));
    if (::sysconf(_SC_NPROCESSORS_ONLN) >= 4) {
        EXPECT_TRUE(everyThreadOnProcessor3());
    }
}

TEST(Lifecycle, InitWhileLoadedChangesNothing) {
    Sample sample;
    clearDatabases(); // a reload would now fail: a true result shows that nothing was reloaded
    EXPECT_TRUE(Quarvel::init());
    EXPECT_EQ(scanFileAndWait(sample.file).at(0).code, 1);
}

TEST(Lifecycle, UninitFreesTheEngineAndInitLoadsANewOne) {
    Sample sample;
    EXPECT_TRUE(Quarvel::uninit());
    EXPECT_TRUE(Quarvel::uninit()) << "a second uninit has nothing to free";
    EXPECT_EQ(scanFileAndWait(sample.file), (std::vector<FileResult>{{-1, "", sample.file}}));
    EXPECT_EQ(scanFolderAndWait(sample.dir.native()),
              (std::vector<FolderResult>{{-1, "init failed", sample.dir.native(), 0, 0}}));

    // The new engine sees the databases as they are now. The engine object stays the one of
    // the first init: making it again would pin the process to one processor once more.
    const std::string name = addBodySignature("Lifecycle.Body", "lifecycle test");
    const bool unpinned = unpinThisThread();
    ASSERT_TRUE(Quarvel::init());
    EXPECT_EQ(scanFileAndWait(sample.file), (std::vector<FileResult>{{1, name, sample.file}}));
    if (unpinned) {
        EXPECT_GT(processorsOfThisThread(), 1) << "init after uninit set the affinity again";
    }
}

// Counts the folders made directly in a folder from now on, whoever makes and removes them.
class FoldersMade {
public:
    explicit FoldersMade(const std::string& folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(::inotify_add_watch(m_fd, folder.c_str(), IN_CREATE), 0) << folder;
    }
    ~FoldersMade() { ::close(m_fd); }
    FoldersMade(const FoldersMade&) = delete;
    FoldersMade& operator=(const FoldersMade&) = delete;
    int count() const {
        int made = 0;
        alignas(inotify_event) char events[4096];
        for (ssize_t got; (got = ::read(m_fd, events, sizeof events)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                made += (event->mask & IN_ISDIR) != 0 ? 1 : 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return made;
    }

private:
    int m_fd;
};

TEST(Lifecycle, TheEngineScratchesInMemoryUnlessTmpdirNamesAFolder) {
    struct statfs system {};
    if (::statfs("/dev/shm", &system) != 0 || static_cast<unsigned long>(system.f_type) != TMPFS_MAGIC) {
        GTEST_SKIP() << "no memory file system at /dev/shm";
    }
    Sample sample;
    const TempDir memory("/dev/shm");
    ASSERT_EQ(::chmod(memory.native().c_str(), 0700), 0);
    const TempDir chosen;
    const ScopedEnv runtime("XDG_RUNTIME_DIR", memory.native());
    const ScopedEnv tmpdir("TMPDIR", std::nullopt);
    const auto scratchFolders = [&](const std::string& folder) {
        EXPECT_TRUE(Quarvel::uninit());
        EXPECT_TRUE(Quarvel::init());
        const FoldersMade made(folder);
        EXPECT_EQ(scanFileAndWait(sample.file).at(0).code, 1); // reported as before
        return made.count();
    };
    EXPECT_GE(scratchFolders(memory.native()), 1) << "no scratch folder in the memory folder";
    tmpdir.set(chosen.native());
    EXPECT_GE(scratchFolders(chosen.native()), 1) << "TMPDIR not left to the engine library";
}

} // namespace
