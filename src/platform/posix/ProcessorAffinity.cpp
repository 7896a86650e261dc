#include "platform/ProcessorAffinity.h"

#include "platform/ProcessInfo.h"

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <memory>
#include <sched.h>
#include <set>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace quarvel::platform {
namespace {

using Tid = pid_t;

std::vector<Tid> processThreads() {
    std::vector<Tid> tids;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir("/proc/self/task"), ::closedir);
    if (!dir) {
        return tids;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        char* end = nullptr;
        const long tid = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && tid > 0) {
            tids.push_back(static_cast<Tid>(tid));
        }
    }
    return tids;
}

Tid currentThread() {
    return static_cast<Tid>(currentThreadId());
}

// True when every processor in the mask is one the machine has; the kernel itself then
// refuses a processor the process may not use (cpuset), before anything has changed.
bool processorsExist(std::uint64_t mask) {
    const long configured = ::sysconf(_SC_NPROCESSORS_CONF);
    if (mask == 0 || configured <= 0) {
        return false;
    }
    return configured >= 64 || (mask >> configured) == 0;
}

} // namespace

Result<void> setProcessAffinityMask(std::uint64_t mask) {
    if (!processorsExist(mask)) {
        return failure(EINVAL, "sched_setaffinity");
    }
    cpu_set_t wanted;
    CPU_ZERO(&wanted);
    for (unsigned cpu = 0; cpu < 64; ++cpu) {
        if (mask & (std::uint64_t{1} << cpu)) {
            CPU_SET(cpu, &wanted);
        }
    }

    // The previous set of every thread changed so far, to put back when one refuses.
    std::map<Tid, cpu_set_t> changed;
    std::set<Tid> seen;
    auto restore = [&changed] {
        Error refusal = errnoFailure("sched_setaffinity"); // before putting back changes errno
        for (const auto& [tid, previous] : changed) {
            ::sched_setaffinity(tid, sizeof previous, &previous);
        }
        return refusal;
    };
    auto pin = [&](Tid tid) {
        seen.insert(tid);
        cpu_set_t previous;
        if (::sched_getaffinity(tid, sizeof previous, &previous) != 0) {
            return errno == ESRCH; // the thread has ended: nothing to pin
        }
        if (::sched_setaffinity(tid, sizeof wanted, &wanted) != 0) {
            return errno == ESRCH;
        }
        changed.emplace(tid, previous);
        return true;
    };

    // The calling thread first: when the kernel refuses the set, nothing has changed yet.
    if (!pin(currentThread())) {
        return restore();
    }
    // Threads started meanwhile inherit from their creator, which may not have been pinned
    // yet: list again until a pass finds no thread it has not seen.
    for (bool found = true; found;) {
        found = false;
        for (Tid tid : processThreads()) {
            if (seen.contains(tid)) {
                continue;
            }
            found = true;
            if (!pin(tid)) {
                return restore();
            }
        }
    }
    return {};
}

} // namespace quarvel::platform
