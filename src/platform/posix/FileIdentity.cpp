#include "platform/FileIdentity.h"

#include "platform/Drives.h"
#include "platform/posix/BackgroundClose.h"
#include "platform/posix/Descriptor.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::platform {

namespace {

FileIdentity identityOf(const struct stat& status) {
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

} // namespace

Result<FileIdentity> fileIdentity(const std::string& nativePath) {
    struct stat st {};
    if (::stat(nativePath.c_str(), &st) != 0) {
        return errnoFailure("stat", nativePath);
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

Result<void> removeFileIfSame(std::string_view path, const FileIdentity& expected) {
    auto native = toNativePath(path);
    if (!native) {
        return std::move(native).error();
    }
    // Held open across the unlink, so that freeing a large file happens off this path.
    posix::Descriptor file(::open(native->c_str(), O_PATH | O_CLOEXEC));
    struct stat st {};
    if (!file.valid() || ::fstat(file.get(), &st) != 0) {
        return errnoFailure("open", path);
    }
    if (FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)} !=
        expected) {
        return failure(EBUSY, "unlink", path);
    }
    Result<void> removed;
    if (::unlink(native->c_str()) != 0) {
        removed = errnoFailure("unlink", path);
    }
    closeInBackground(std::move(file));
    return removed;
}

Result<void> removeFileIfSame(const ConfinedFolder& folder, std::string_view name,
                              const FileIdentity& expected) {
    if (name.empty() || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        return failure(EINVAL, "unlinkat", name);
    }
    const std::string entry(name);
    // Held open across the unlink, so that freeing a large file happens off this path.
    posix::Descriptor file(::openat(folder.descriptor(), entry.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat held {};
    struct stat standing {};
    if (!file.valid() || ::fstat(file.get(), &held) != 0 ||
        ::fstatat(folder.descriptor(), entry.c_str(), &standing, AT_SYMLINK_NOFOLLOW) != 0) {
        return errnoFailure("openat", name);
    }
    if (identityOf(held) != expected || identityOf(standing) != expected) {
        return failure(EBUSY, "unlinkat", name);
    }
    Result<void> removed;
    if (::unlinkat(folder.descriptor(), entry.c_str(), 0) != 0) {
        removed = errnoFailure("unlinkat", name);
    }
    closeInBackground(std::move(file));
    return removed;
}

} // namespace quarvel::platform
