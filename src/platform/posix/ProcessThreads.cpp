/*
 * Counts the calling process's threads as entries of a kernel directory, one per thread.
 */
#include "platform/ProcessThreads.h"

#include "platform/LastError.h"

#include <filesystem>
#include <iterator>

namespace quarvel::platform {

std::optional<std::size_t> processThreadCount() {
    std::error_code error;
    std::filesystem::directory_iterator tasks("/proc/self/task", error);
    if (error) {
        return fail(error.value(), std::optional<std::size_t>());
    }
    // The iterator skips dot and dot-dot, so nothing is subtracted.
    return static_cast<std::size_t>(std::distance(tasks, std::filesystem::directory_iterator()));
}

} // namespace quarvel::platform
