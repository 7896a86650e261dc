#include "platform/CacheFolder.h"

#include "platform/LastError.h"

#include <cerrno>
#include <cstdlib>

namespace quarvel::platform {

std::optional<std::string> programCacheFolder(std::string_view program) {
    const char* local = std::getenv("LOCALAPPDATA");
    if (local == nullptr || local[0] == '\0') {
        setLastError(ENOENT);
        return std::nullopt;
    }
    return std::string(local) + "\\" + std::string(program) + "\\cache";
}

} // namespace quarvel::platform
