#include "platform/FolderLock.h"

#include "platform/Drives.h"
#include "platform/LastError.h"
#include "platform/posix/Descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace quarvel::platform {

std::optional<FolderLock> FolderLock::lock(std::string_view folder) {
    const auto native = toNativePath(folder);
    if (!native) {
        return fail(native.error().code, std::nullopt);
    }
    posix::Descriptor fd(::open(native->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // flock belongs to the open folder description: another process, or another open of the
    // folder in this one, waits here until it is closed.
    if (!fd.valid() || posix::retryOnInterrupt([&] { return ::flock(fd.get(), LOCK_EX); }) != 0) {
        setLastError(errno);
        return std::nullopt;
    }
    return FolderLock(std::move(fd));
}

namespace {

// A lock of its own on a folder opened already: flock belongs to an open description, so the
// folder is opened again through its descriptor.
std::optional<Descriptor> lockFolder(const ConfinedFolder& folder, int operation) {
    posix::Descriptor fd(::openat(folder.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid() || posix::retryOnInterrupt([&] { return ::flock(fd.get(), operation); }) != 0) {
        setLastError(errno);
        return std::nullopt;
    }
    return fd;
}

} // namespace

std::optional<FolderLock> FolderLock::lock(const ConfinedFolder& folder) {
    auto fd = lockFolder(folder, LOCK_EX);
    if (!fd) {
        return std::nullopt;
    }
    return FolderLock(std::move(*fd));
}

std::optional<FolderLock> FolderLock::tryLock(const ConfinedFolder& folder) {
    auto fd = lockFolder(folder, LOCK_EX | LOCK_NB);
    if (!fd) {
        return std::nullopt;
    }
    return FolderLock(std::move(*fd));
}

} // namespace quarvel::platform
