#include "platform/FileIdentity.h"

#include "platform/Drives.h"
#include "platform/LastError.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::platform {

std::optional<FileIdentity> fileIdentity(const std::string& nativePath) {
    struct stat st {};
    if (::stat(nativePath.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<std::string> resolvedPath(std::string_view path) {
    const auto native = toNativePath(path);
    if (!native) {
        setLastError(ENOENT);
        return std::nullopt;
    }
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(native->c_str(), nullptr),
                                                               &std::free);
    if (!resolved) {
        setLastError(errno);
        return std::nullopt;
    }
    return std::string(resolved.get());
}

bool removeFileIfSame(std::string_view path, const FileIdentity& expected) {
    const auto native = toNativePath(path);
    if (!native) {
        setLastError(ENOENT);
        return false;
    }
    const auto now = fileIdentity(*native);
    if (!now) {
        setLastError(errno);
        return false;
    }
    if (*now != expected) {
        setLastError(EBUSY);
        return false;
    }
    if (::unlink(native->c_str()) != 0) {
        setLastError(errno);
        return false;
    }
    return true;
}

} // namespace quarvel::platform
