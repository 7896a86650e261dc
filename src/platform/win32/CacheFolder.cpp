/*
 * Derives a program's cache path from the user's environment, creating nothing.
 */
#include "platform/CacheFolder.h"

#include <cerrno>
#include <cstdlib>

namespace quarvel::platform {

Result<std::string> programCacheFolder(std::string_view program) {
    const char* local = std::getenv("LOCALAPPDATA");
    // An empty value would give "\program\cache", at the current drive's root.
    if (local == nullptr || local[0] == '\0') {
        return failure(ENOENT, "getenv", "LOCALAPPDATA");
    }
    return std::string(local) + "\\" + std::string(program) + "\\cache";
}

} // namespace quarvel::platform
