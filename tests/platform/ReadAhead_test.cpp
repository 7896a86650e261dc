#include "platform/ReadAhead.h"
#include "support/PageCache.h"
#include "support/TempDir.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// The code a read-ahead that asked for nothing failed with, 0 when it asked.
int errorOf(const quarvel::platform::Result<std::int64_t>& asked) {
    return asked ? 0 : asked.error().code;
}

using quarvel::platform::readAhead;
using quarvel::platform::threadBlocksRead;
using namespace quarvel::test;

// The word struct is needed because the function stat hides the type of the same name.
struct stat statusOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

TEST(ReadAhead, AsksForTheFileUpToTheLimitAndChangesNothingOfIt) {
    TempDir dir;
    const std::string content(10000, 'q');
    const std::string file = dir.write("data.bin", content);
    const std::string empty = dir.write("empty.bin", "");
    const struct stat before = statusOf(file);

    // The smaller of file size and limit is returned: 10000 under a limit of 1 MiB, then 4096 of
    // the same 10000 bytes.
    EXPECT_EQ(readAhead(file, 1 << 20), 10000);
    EXPECT_EQ(readAhead(file, 4096), 4096);
    EXPECT_EQ(readAhead(empty, 1 << 20), 0);

    // Taken before the contents are read back, since that read could itself move the access time.
    const struct stat after = statusOf(file);
    EXPECT_EQ(TempDir::read(file), content);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);
    EXPECT_EQ(after.st_atim.tv_nsec, before.st_atim.tv_nsec);
}

TEST(ReadAhead, RefusesWhatIsNotARegularFile) {
    TempDir dir;
    const std::string folder = dir.mkdir("folder");
    EXPECT_EQ(errorOf(readAhead(folder, 1 << 20)), EINVAL);
    EXPECT_EQ(errorOf(readAhead(dir.native() + "/missing", 1 << 20)), ENOENT);
}

// Opening a pipe for reading would let a writer waiting for a reader go on (and then fail when
// the reader is gone): the pipe is refused without being opened.
TEST(ReadAhead, LeavesAPipeUnopened) {
    TempDir dir;
    const std::string fifo = dir.native() + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> writerOpened{false};
    std::thread writer([&] {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC); // waits for a reader
        writerOpened = true;
        if (fd >= 0) {
            ::close(fd);
        }
    });
    EXPECT_EQ(errorOf(readAhead(fifo, 1 << 20)), EINVAL);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(writerOpened);
    // Let the writer go.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    if (reader >= 0) {
        ::close(reader);
    }
}

// Run in the build folder, which lies on a disk: the system's temporary folder may be in memory.
TEST(ReadAhead, BringsAFileBackFromTheDiskAndTheThreadCountsTheRead) {
    TempDir dir(".");
    const std::string file = dir.write("data.bin", std::string(256 * 1024, 'r'));
    if (!evict(file)) {
        GTEST_SKIP() << "this file system keeps the file in memory";
    }
    const auto before = threadBlocksRead();
    if (!before) {
        GTEST_SKIP() << "the system does not count a thread's reads";
    }
    EXPECT_EQ(readAhead(file, 1 << 20), 256 * 1024);
    // Reading ahead goes on in the background after the call returns, so the pages are waited for.
    EXPECT_TRUE(waitUntilResident(file, pagesOf(256 * 1024)));
    const auto after = threadBlocksRead();
    ASSERT_TRUE(after.has_value());
    // Only a rise is expected, as the number of blocks depends on the system. Both counts are
    // taken on the thread that made the request.
    EXPECT_GT(*after, *before);
}

} // namespace
