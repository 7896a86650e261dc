// Removal through unlink and unlinkat; a tree is taken down relative to each folder held open.
#include "platform/FileRemoval.h"

#include "platform/Drives.h"
#include "platform/FileStatus.h"
#include "platform/NativePath.h"
#include "platform/posix/BackgroundClose.h"
#include "platform/posix/Descriptor.h"
#include "platform/posix/FolderStream.h"
#include "platform/posix/LexicalPath.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quarvel::platform {
namespace {

FileIdentity identityOf(const struct stat& status) {
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

} // namespace

Result<void> removeFile(std::string_view path) {
    const auto native = NativePath::of(path);
    if (!native || native->empty()) {
        return failure(native ? ENOENT : native.error(), "unlink", path);
    }
    if (isFolder(*native)) {
        return failure(EISDIR, "unlink", path);
    }
    if (::unlink(native->c_str()) != 0) {
        return errnoFailure("unlink", path);
    }
    return {};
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
    if (identityOf(st) != expected) {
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

Result<void> removeFolderFile(const ConfinedFolder& folder, std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        return failure(EINVAL, "unlinkat", name);
    }
    if (::unlinkat(folder.descriptor(), std::string(name).c_str(), 0) != 0) {
        return errnoFailure("unlinkat", name);
    }
    return {};
}

Result<void> removeEmptyFolder(const ConfinedFolder& folder, std::string_view name) {
    if (!posix::isEntryName(name)) {
        return failure(EINVAL, "unlinkat", name);
    }
    if (::unlinkat(folder.descriptor(), std::string(name).c_str(), AT_REMOVEDIR) != 0) {
        return errnoFailure("unlinkat", name);
    }
    return {};
}

namespace {

// Empties the folder fd holds (taken over and closed), links removed and never followed; path
// names it in an error. An entry gone meanwhile is no failure.
Result<void> removeContents(int folderFd, const std::string& path) {
    posix::Descriptor opened(folderFd);
    const posix::FolderStream dir(::fdopendir(opened.get()));
    if (!dir) {
        return errnoFailure("fdopendir", path);
    }
    const int fd = opened.release(); // the folder stream's now
    std::vector<std::string> names;  // read to the end first: the folder changes as it empties
    auto read = posix::forEachEntry(dir.get(), path, [&](const char* name) { names.emplace_back(name); });
    if (!read) {
        return read;
    }
    for (const std::string& name : names) {
        const std::string entryPath = path + '/' + name;
        struct stat status {};
        if (::fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) {
                continue;
            }
            return errnoFailure("remove_all", entryPath);
        }
        if (S_ISDIR(status.st_mode)) {
            const int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0) {
                return errnoFailure("remove_all", entryPath);
            }
            auto emptied = removeContents(child, entryPath);
            if (!emptied) {
                return emptied;
            }
        }
        if (::unlinkat(fd, name.c_str(), S_ISDIR(status.st_mode) ? AT_REMOVEDIR : 0) != 0 &&
            errno != ENOENT) {
            return errnoFailure("remove_all", entryPath);
        }
    }
    return {};
}

} // namespace

Result<void> removeTree(std::string_view path) {
    auto native = toNativePath(path);
    if (!native) {
        if (native.error().notFound()) {
            return {}; // what is named nowhere is not there to remove
        }
        return std::move(native).error();
    }
    if (native->empty()) {
        return failure(ENOENT, "remove_all", path);
    }
    struct stat status {};
    if (::lstat(native->c_str(), &status) != 0) {
        if (isNotFound(errno)) {
            return {};
        }
        return errnoFailure("remove_all", path);
    }
    if (S_ISDIR(status.st_mode)) {
        const int fd = ::open(native->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            return errnoFailure("remove_all", path);
        }
        auto emptied = removeContents(fd, *native);
        if (!emptied) {
            return failure(emptied.error().code, "remove_all", path);
        }
    }
    if (::remove(native->c_str()) != 0 && !isNotFound(errno)) {
        return errnoFailure("remove_all", path);
    }
    return {};
}

} // namespace quarvel::platform
