#include "platform/MemoryFolder.h"

#include <cerrno>

namespace quarvel::platform {

Result<std::string> memoryFolderWithRoom(std::uint64_t) {
    return failure(ENOSYS, "memoryFolderWithRoom"); // the system has no memory file system of its own
}

} // namespace quarvel::platform
