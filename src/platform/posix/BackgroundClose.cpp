#include "platform/posix/BackgroundClose.h"

#include <atomic>
#include <cstdint>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace quarvel::platform {
namespace {

// Below this, freeing costs less than starting a thread.
constexpr std::int64_t kBackgroundFrom = 1 << 20;
// Closes under way at most; beyond that the caller frees its own, which bounds the threads.
constexpr int kMostUnderWay = 4;

std::atomic<int> s_underWay{0};

} // namespace

void closeInBackground(int fd) {
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || status.st_nlink != 0 ||
        static_cast<std::int64_t>(status.st_blocks) * 512 < kBackgroundFrom) {
        if (fd >= 0) {
            ::close(fd);
        }
        return;
    }
    if (s_underWay.fetch_add(1) < kMostUnderWay) {
        try {
            std::thread([fd] {
                ::close(fd);
                s_underWay.fetch_sub(1);
            }).detach();
            return;
        } catch (const std::system_error&) { // no thread to be had
        }
    }
    s_underWay.fetch_sub(1);
    ::close(fd);
}

} // namespace quarvel::platform
