/*
 * Reads a symbolic link's target and owner through one descriptor, so both describe the same link
 * even if the path is replaced meanwhile.
 */
#include "platform/SymbolicLink.h"

#include "platform/Drives.h"
#include "platform/LastError.h"
#include "platform/posix/Descriptor.h"

#include <array>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::platform {

std::optional<SymbolicLink> readSymbolicLink(std::string_view path) {
    const auto native = toNativePath(path);
    if (!native) {
        setLastError(ENOENT);
        return std::nullopt;
    }
    // With O_PATH, O_NOFOLLOW opens the link itself instead of failing with ELOOP.
    const posix::Descriptor link(::open(native->c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!link.valid() || ::fstat(link.get(), &status) != 0) {
        setLastError(errno);
        return std::nullopt;
    }
    if (!S_ISLNK(status.st_mode)) {
        setLastError(EINVAL);
        return std::nullopt;
    }
    std::array<char, PATH_MAX> target{};
    const ssize_t size = ::readlinkat(link.get(), "", target.data(), target.size());
    // A full buffer may hold a cut target, as readlinkat truncates silently, so it is refused.
    if (size < 0 || static_cast<std::size_t>(size) >= target.size()) {
        setLastError(size < 0 ? errno : ENAMETOOLONG);
        return std::nullopt;
    }
    // The last value is true when root or the effective user owns the link.
    return SymbolicLink{std::string(target.data(), static_cast<std::size_t>(size)), status.st_uid,
                        status.st_uid == 0 || status.st_uid == ::geteuid()};
}

} // namespace quarvel::platform
