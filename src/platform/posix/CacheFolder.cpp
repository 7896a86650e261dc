#include "platform/CacheFolder.h"

#include <cerrno>
#include <cstdlib>

namespace quarvel::platform {

Result<std::string> programCacheFolder(std::string_view program) {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache != nullptr && cache[0] == '/') {
        return std::string(cache) + "/" + std::string(program);
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        std::string folder(home);
        if (folder.back() != '/') {
            folder.push_back('/');
        }
        return folder + ".cache/" + std::string(program);
    }
    return failure(ENOENT, "getenv", "HOME");
}

} // namespace quarvel::platform
