/*
 * Counts the calling process's threads by listing /proc/self/task, which holds one entry per
 * thread.
 */
#include "platform/ProcessThreads.h"

#include "platform/posix/FolderStream.h"

#include <dirent.h>

namespace quarvel::platform {

Result<std::size_t> processThreadCount() {
    const posix::FolderStream tasks(::opendir("/proc/self/task"));
    if (!tasks) {
        return errnoFailure("opendir", "/proc/self/task");
    }
    std::size_t count = 0;
    // Each name handed over adds one, so the total relies on forEachEntry leaving out "." and
    // "..".
    auto read = posix::forEachEntry(tasks.get(), "/proc/self/task", [&](const char*) { ++count; });
    if (!read) {
        return std::move(read).error();
    }
    return count;
}

} // namespace quarvel::platform
