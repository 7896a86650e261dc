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

void closeInBackground(Descriptor file) {
    struct stat status {};
    if (!file.valid() || ::fstat(file.get(), &status) != 0 || status.st_nlink != 0 ||
        static_cast<std::int64_t>(status.st_blocks) * 512 < kBackgroundFrom) {
        return; // closed here, as it goes
    }
    if (s_underWay.fetch_add(1) < kMostUnderWay) {
        try {
            std::thread([file = std::move(file)]() mutable {
                file.reset();
                s_underWay.fetch_sub(1);
            }).detach();
            return;
        } catch (const std::system_error&) { // no thread to be had: the file closed with the lambda
        }
    }
    s_underWay.fetch_sub(1);
}

} // namespace quarvel::platform
