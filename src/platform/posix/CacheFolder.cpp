/*
 * Gets a program's cache folder from xdgFolder, by XDG_CACHE_HOME and .cache.
 */
#include "platform/CacheFolder.h"

#include "platform/posix/XdgFolder.h"

namespace quarvel::platform {

Result<std::string> programCacheFolder(std::string_view program) {
    return posix::xdgFolder("XDG_CACHE_HOME", ".cache", program);
}

} // namespace quarvel::platform
