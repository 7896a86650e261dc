// Folders created with mkdir, entries renamed with renameat2, on native paths.
#include "platform/FolderCreation.h"

#include "platform/Drives.h"
#include "platform/NativePath.h"
#include "platform/posix/LexicalPath.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::platform {

Result<void> createFolder(std::string_view path) {
    const auto native = NativePath::of(path);
    if (!native || native->empty()) {
        return failure(native ? ENOENT : native.error(), "mkdir", path);
    }
    if (::mkdir(native->c_str(), 0777) != 0) {
        return errnoFailure("mkdir", path);
    }
    return {};
}

Result<void> createFolders(std::string_view path) {
    auto native = toNativePath(path);
    if (!native) {
        return std::move(native).error();
    }
    if (native->empty()) {
        return failure(EINVAL, "mkdir", path);
    }
    // Each folder from the top down: one that exists already is passed, what is in the way of a
    // folder below it fails that folder's creation.
    for (std::size_t end = native->find('/', 1);; end = native->find('/', end + 1)) {
        const std::string folder = native->substr(0, end);
        if (!folder.empty() && ::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
            return errnoFailure("mkdir", folder);
        }
        if (end == std::string::npos) {
            break;
        }
    }
    struct stat status {};
    if (::stat(native->c_str(), &status) != 0) {
        return errnoFailure("stat", path);
    }
    if (!S_ISDIR(status.st_mode)) {
        return failure(EEXIST, "mkdir", path);
    }
    return {};
}

Result<void> renameFolderFile(const ConfinedFolder& folder, std::string_view from, std::string_view to) {
    if (!posix::isEntryName(from) || !posix::isEntryName(to)) {
        return failure(EINVAL, "renameat2", from);
    }
    const int fd = folder.descriptor();
    const std::string source(from);
    const std::string target(to);
    if (::renameat2(fd, source.c_str(), fd, target.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errnoFailure("renameat2", from);
    }
    // A file system without the flag: the folder is the caller's alone while it renames.
    struct stat status {};
    if (::fstatat(fd, target.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        return failure(EEXIST, "renameat", to);
    }
    if (::renameat(fd, source.c_str(), fd, target.c_str()) != 0) {
        return errnoFailure("renameat", from);
    }
    return {};
}

} // namespace quarvel::platform
