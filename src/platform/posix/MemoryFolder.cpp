#include "platform/MemoryFolder.h"

#include <cerrno>
#include <cstdlib>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace quarvel::platform {
namespace {

// Why folder cannot serve, as an errno value; 0 when it can.
int unsuitable(const std::string& folder, std::uint64_t room) {
    struct statfs system {};
    struct stat status {};
    if (folder.empty() || folder.front() != '/' || ::statfs(folder.c_str(), &system) != 0 ||
        ::stat(folder.c_str(), &status) != 0) {
        return folder.empty() || folder.front() != '/' ? ENOENT : errno;
    }
    const auto type = static_cast<unsigned long>(system.f_type);
    if (type != TMPFS_MAGIC && type != RAMFS_MAGIC) {
        return EXDEV;
    }
    if (!S_ISDIR(status.st_mode) || ::access(folder.c_str(), W_OK | X_OK) != 0) {
        return EACCES;
    }
    // Others may write here: only the restricted-deletion bit keeps them from removing or
    // renaming what this process makes.
    const bool own = status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    if (!own && (status.st_mode & S_ISVTX) == 0) {
        return EACCES;
    }
    // ramfs reports no size at all: it takes what memory there is, so it counts as room.
    const auto free =
        static_cast<std::uint64_t>(system.f_bavail) * static_cast<std::uint64_t>(system.f_bsize);
    return type == RAMFS_MAGIC || free >= room ? 0 : ENOSPC;
}

} // namespace

Result<std::string> memoryFolderWithRoom(std::uint64_t room) {
    // The user's own runtime folder first (private, cleaned at logout), then the shared one.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    int error = ENOENT;
    for (const std::string& folder :
         {std::string(runtime != nullptr ? runtime : ""), std::string("/dev/shm")}) {
        const int why = unsuitable(folder, room);
        if (why == 0) {
            return folder;
        }
        if (!folder.empty()) {
            error = why;
        }
    }
    return failure(error, "statfs");
}

} // namespace quarvel::platform
