#include "platform/ProcessInfo.h"

#include <atomic>
#include <pthread.h>
#include <unistd.h>

namespace quarvel::platform {
namespace {

// Bumped in the child after every fork: each thread's remembered ids are then stale.
std::atomic<std::uint32_t> forks{0};

void afterForkInChild() {
    forks.fetch_add(1, std::memory_order_relaxed);
}

struct Ids {
    std::uint32_t generation = 0;
    bool known = false;
    std::uint32_t process = 0;
    std::uint32_t thread = 0;
};

// Asking the system is a call into the kernel each time, and every log line shows both ids: each
// thread remembers them until a fork makes them stale.
const Ids& ids() noexcept {
    static const bool registered = ::pthread_atfork(nullptr, nullptr, afterForkInChild) == 0;
    (void)registered;
    thread_local Ids mine;
    const std::uint32_t generation = forks.load(std::memory_order_relaxed);
    if (!mine.known || mine.generation != generation) {
        mine = Ids{generation, true, static_cast<std::uint32_t>(::getpid()),
                   static_cast<std::uint32_t>(::gettid())};
    }
    return mine;
}

} // namespace

std::uint32_t currentProcessId() noexcept {
    return ids().process;
}

std::uint32_t currentThreadId() noexcept {
    return ids().thread;
}

} // namespace quarvel::platform
