/*
 * Counts a file's pages in the page cache by mapping it and asking mincore. Eviction and waiting
 * both rely on that count to see whether the system did what it was asked.
 */
#include "support/PageCache.h"

#include <chrono>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quarvel::test {

long pagesOf(std::size_t bytes) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // Rounds up: with 4096-byte pages, 4097 bytes take (4097 + 4095) / 4096 = 2 pages, and 0 bytes
    // take none.
    return static_cast<long>((bytes + page - 1) / page);
}

long residentPages(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat status {};
    long resident = -1;
    if (::fstat(fd, &status) == 0 && status.st_size > 0) {
        const auto size = static_cast<std::size_t>(status.st_size);
        // Mapping reads nothing; mincore only reports.
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            // mincore writes one byte per page, the partly filled last page included.
            std::vector<unsigned char> pages(static_cast<std::size_t>(pagesOf(size)));
            if (::mincore(map, size, pages.data()) == 0) {
                resident = 0;
                for (const unsigned char page : pages) {
                    // Only the lowest bit says that the page is resident; the others are reserved.
                    resident += page & 1;
                }
            }
            ::munmap(map, size);
        }
    } else if (status.st_size == 0) {
        resident = 0;
    }
    ::close(fd);
    return resident;
}

bool evict(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // Dirty pages are not dropped, so the data is synced first. A length of 0 reaches to the end
    // of the file.
    const bool dropped = ::fdatasync(fd) == 0 && ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return dropped && residentPages(file) == 0;
}

bool waitUntilResident(const std::string& file, long pages) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (residentPages(file) < pages) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace quarvel::test
