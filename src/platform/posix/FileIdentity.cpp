#include "platform/FileIdentity.h"

#include "platform/Drives.h"
#include "platform/LastError.h"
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
        return fail(native.error().code, std::nullopt);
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
        return fail(native.error().code);
    }
    // Held open across the unlink, so that freeing a large file happens off this path.
    posix::Descriptor file(::open(native->c_str(), O_PATH | O_CLOEXEC));
    struct stat st {};
    if (!file.valid() || ::fstat(file.get(), &st) != 0) {
        setLastError(errno);
        return false;
    }
    if (FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)} !=
        expected) {
        setLastError(EBUSY);
        return false;
    }
    const bool removed = ::unlink(native->c_str()) == 0;
    if (!removed) {
        setLastError(errno);
    }
    closeInBackground(std::move(file));
    return removed;
}

bool removeFileIfSame(const ConfinedFolder& folder, std::string_view name, const FileIdentity& expected) {
    if (name.empty() || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        setLastError(EINVAL);
        return false;
    }
    const std::string entry(name);
    // Held open across the unlink, so that freeing a large file happens off this path.
    posix::Descriptor file(::openat(folder.descriptor(), entry.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat held {};
    struct stat standing {};
    if (!file.valid() || ::fstat(file.get(), &held) != 0 ||
        ::fstatat(folder.descriptor(), entry.c_str(), &standing, AT_SYMLINK_NOFOLLOW) != 0) {
        setLastError(errno);
        return false;
    }
    if (identityOf(held) != expected || identityOf(standing) != expected) {
        setLastError(EBUSY);
        return false;
    }
    const bool removed = ::unlinkat(folder.descriptor(), entry.c_str(), 0) == 0;
    if (!removed) {
        setLastError(errno);
    }
    closeInBackground(std::move(file));
    return removed;
}

} // namespace quarvel::platform
