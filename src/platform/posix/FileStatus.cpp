#include "platform/FileStatus.h"

#include "platform/Drives.h"
#include "platform/LastError.h"

#include <cerrno>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace quarvel::platform {

namespace {

std::optional<std::int64_t> failWith(int error) {
    setLastError(error);
    return std::nullopt;
}

} // namespace

std::optional<std::int64_t> modificationTime(std::string_view path) {
    if (path.empty()) {
        return failWith(ENOENT);
    }
    // Only a root may end in a separator.
    const bool root = path.size() == 1 || (path.size() == 3 && isDriveForm(path));
    if ((path.back() == '/' || path.back() == '\\') && !root) {
        return failWith(ENOENT);
    }
    const std::optional<std::string> native = toNativePath(path);
    if (!native || native->empty()) {
        return failWith(native ? ENOENT : lastError());
    }
    struct stat status {};
    if (::stat(native->c_str(), &status) != 0) {
        return failWith(errno);
    }
    return static_cast<std::int64_t>(status.st_mtim.tv_sec);
}

} // namespace quarvel::platform
