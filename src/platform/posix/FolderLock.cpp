#include "platform/FolderLock.h"

#include "platform/Drives.h"
#include "platform/posix/Descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace quarvel::platform {

Result<FolderLock> FolderLock::lock(std::string_view folder) {
    auto native = toNativePath(folder);
    if (!native) {
        return std::move(native).error();
    }
    posix::Descriptor fd(::open(native->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // flock belongs to the open folder description: another process, or another open of the
    // folder in this one, waits here until it is closed.
    if (!fd.valid() || posix::retryOnInterrupt([&] { return ::flock(fd.get(), LOCK_EX); }) != 0) {
        return errnoFailure(fd.valid() ? "flock" : "open", folder);
    }
    return FolderLock(std::move(fd));
}

namespace {

// A lock of its own on a folder opened already: flock belongs to an open description, so the
// folder is opened again through its descriptor.
Result<Descriptor> lockFolder(const ConfinedFolder& folder, int operation) {
    posix::Descriptor fd(::openat(folder.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid() || posix::retryOnInterrupt([&] { return ::flock(fd.get(), operation); }) != 0) {
        return errnoFailure(fd.valid() ? "flock" : "openat", folder.resolvedPath());
    }
    return Descriptor(std::move(fd));
}

} // namespace

Result<FolderLock> FolderLock::lock(const ConfinedFolder& folder) {
    auto fd = lockFolder(folder, LOCK_EX);
    if (!fd) {
        return std::move(fd).error();
    }
    return FolderLock(std::move(*fd));
}

Result<FolderLock> FolderLock::tryLock(const ConfinedFolder& folder) {
    auto fd = lockFolder(folder, LOCK_EX | LOCK_NB);
    if (!fd) {
        return std::move(fd).error();
    }
    return FolderLock(std::move(*fd));
}

} // namespace quarvel::platform
