#include "platform/MemoryFolder.h"

#include "platform/LastError.h"

#include <cerrno>

namespace quarvel::platform {

std::optional<std::string> memoryFolderWithRoom(std::uint64_t) {
    setLastError(ENOSYS); // the system has no memory file system of its own
    return std::nullopt;
}

} // namespace quarvel::platform
