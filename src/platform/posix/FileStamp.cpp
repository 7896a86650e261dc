#include "platform/FileStamp.h"

#include "platform/Drives.h"
#include "platform/posix/StatusStamp.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

namespace quarvel::platform {

namespace {

Result<FileStamp> stampAt(int folder, const char* name, std::string_view text) {
    struct stat status {};
    if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return errnoFailure("fstatat", text);
    }
    return posix::stampOf(status);
}

} // namespace

Result<FileStamp> fileStamp(std::string_view path) {
    auto native = toNativePath(path);
    if (!native) {
        return std::move(native).error();
    }
    return stampAt(AT_FDCWD, native->c_str(), path);
}

Result<FileStamp> fileStamp(const ConfinedFolder& folder, std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        return failure(EINVAL, "fstatat", name);
    }
    return stampAt(folder.descriptor(), std::string(name).c_str(), name);
}

} // namespace quarvel::platform
