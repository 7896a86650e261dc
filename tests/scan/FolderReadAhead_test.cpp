#include "scan/FolderReadAhead.h"
#include "support/PageCache.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using quarvel::scan::FolderReadAhead;
using quarvel::scan::FoundFile;
using namespace quarvel::test;

// Files in a folder of the build tree (on a disk; the system's temporary folder may be in
// memory), written and then dropped from memory, so that what the read-ahead asks for shows.
class FolderReadAheadTest : public ::testing::Test {
protected:
    void make(std::size_t count, std::size_t bytes) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::string name = "f" + std::to_string(i);
            const std::string native = dir.write(name, std::string(bytes, static_cast<char>('a' + i % 26)));
            files.push_back({"C:\\" + name, native});
        }
        size = bytes;
    }
    bool evictFrom(std::size_t first) {
        for (std::size_t i = first; i < files.size(); ++i) {
            if (!evict(files[i].native)) {
                return false;
            }
        }
        return true;
    }
    long resident(std::size_t i) const { return residentPages(files[i].native); }
    bool arrives(std::size_t i, std::size_t bytes) const {
        return waitUntilResident(files[i].native, pagesOf(bytes));
    }

    TempDir dir{"."};
    std::vector<FoundFile> files;
    std::size_t size = 0;
};

TEST_F(FolderReadAheadTest, AsksForTheNextFilesUpToTheFileBound) {
    make(FolderReadAhead::kMaxFiles + 8, 16 * 1024);
    if (!evictFrom(0)) {
        GTEST_SKIP() << "this file system keeps files in memory";
    }
    FolderReadAhead readAhead(files);
    readAhead.beforeScanning(0);
    for (std::size_t i = 1; i <= FolderReadAhead::kMaxFiles; ++i) {
        EXPECT_TRUE(arrives(i, size)) << i;
    }
    EXPECT_EQ(resident(0), 0); // the one being scanned reads itself
    EXPECT_EQ(resident(FolderReadAhead::kMaxFiles + 1), 0);

    // The window moves with the scan.
    readAhead.beforeScanning(4);
    EXPECT_TRUE(arrives(FolderReadAhead::kMaxFiles + 4, size));
    EXPECT_EQ(resident(FolderReadAhead::kMaxFiles + 5), 0);
}

TEST_F(FolderReadAheadTest, AsksForNoMoreThanTheByteBoundAndAtLeastTheNextFile) {
    const std::size_t big = FolderReadAhead::kMaxBytes * 3 / 4;
    make(4, big);
    if (!evictFrom(0)) {
        GTEST_SKIP() << "this file system keeps files in memory";
    }
    FolderReadAhead readAhead(files);
    readAhead.beforeScanning(0);
    EXPECT_TRUE(arrives(1, big));
    // What is left of the bound, of the second file, and nothing of the third.
    EXPECT_TRUE(arrives(2, FolderReadAhead::kMaxBytes - big));
    EXPECT_LT(resident(2), pagesOf(big));
    EXPECT_EQ(resident(3), 0);
}

// Files that came from memory for a while stop the hints; a file that has to be read from the
// disk starts them again.
TEST_F(FolderReadAheadTest, HintsOnlyWhileTheScanReadsFromTheDisk) {
    const std::size_t quiet = FolderReadAhead::kQuietFiles;
    make(quiet + FolderReadAhead::kMaxFiles + 8, 16 * 1024);
    FolderReadAhead readAhead(files);
    for (std::size_t i = 0; i < quiet; ++i) {
        readAhead.beforeScanning(i);
    }
    if (!evictFrom(quiet)) {
        GTEST_SKIP() << "this file system keeps files in memory";
    }
    readAhead.beforeScanning(quiet);
    usleep(100 * 1000);
    if (resident(quiet + 1) != 0) {
        GTEST_SKIP() << "the system does not count a thread's reads";
    }

    // The scan of the next file reads it from the disk.
    const int fd = ::open(files[quiet + 1].native.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::vector<char> buffer(size);
    ASSERT_EQ(::read(fd, buffer.data(), buffer.size()), static_cast<ssize_t>(size));
    ::close(fd);
    readAhead.beforeScanning(quiet + 1);
    EXPECT_TRUE(arrives(quiet + 2, size));
    EXPECT_TRUE(arrives(quiet + 1 + FolderReadAhead::kMaxFiles, size));
}

// Whatever the list's entries have turned into since it was made, the hints neither fail nor wait
// (a pipe opened for a hint would block without a writer), change nothing of them, and still
// reach the files past them.
TEST_F(FolderReadAheadTest, EntriesThatAreGoneOrNoLongerFilesAreSkipped) {
    make(3, 4096);
    const bool evicted = evictFrom(0);
    const std::string fifo = dir.native() + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    files.insert(files.begin() + 1, {"C:\\pipe", fifo});
    files.insert(files.begin() + 2, {"C:\\gone", dir.native() + "/gone"});
    files.insert(files.begin() + 3, {"C:\\folder", dir.mkdir("folder")});
    files.insert(files.begin() + 4, {"C:\\nothing", ""});
    FolderReadAhead readAhead(files);
    readAhead.beforeScanning(0);
    if (evicted) { // where the file system keeps files in memory there is nothing to see
        EXPECT_TRUE(arrives(5, size));
        EXPECT_TRUE(arrives(6, size));
    }
    for (std::size_t i = 1; i < files.size(); ++i) {
        readAhead.beforeScanning(i);
    }
    struct stat status {};
    ASSERT_EQ(::stat(fifo.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_NE(::stat((dir.native() + "/gone").c_str(), &status), 0) << "a hint creates nothing";
}

} // namespace
