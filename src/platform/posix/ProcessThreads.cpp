#include "platform/ProcessThreads.h"

#include <filesystem>
#include <iterator>

namespace quarvel::platform {

Result<std::size_t> processThreadCount() {
    std::error_code error;
    std::filesystem::directory_iterator tasks("/proc/self/task", error);
    if (error) {
        return failure(error.value(), "opendir", "/proc/self/task");
    }
    return static_cast<std::size_t>(std::distance(tasks, std::filesystem::directory_iterator()));
}

} // namespace quarvel::platform
