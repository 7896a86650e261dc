#include "platform/FileIdentity.h"

#include "platform/Drives.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::platform {

Result<FileIdentity> fileIdentity(const NativePath& path) {
    if (!path) {
        return failure(path.error(), "stat");
    }
    struct stat st {};
    if (::stat(path->c_str(), &st) != 0) {
        return errnoFailure("stat", *path);
    }
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

Result<std::string> resolvedPath(std::string_view path) {
    auto native = toNativePath(path);
    if (!native) {
        return std::move(native).error();
    }
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(native->c_str(), nullptr),
                                                               &std::free);
    if (!resolved) {
        return errnoFailure("realpath", path);
    }
    return std::string(resolved.get());
}

} // namespace quarvel::platform
