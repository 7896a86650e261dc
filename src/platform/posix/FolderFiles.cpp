#include "platform/FolderFiles.h"

#include "platform/Drives.h"
#include "platform/FileTimes.h"
#include "platform/posix/Descriptor.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::platform {
namespace {

struct CloseFolder {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

// Lists the folder that fd holds open (taken over and closed); statusFlags for the entries' query.
Result<void> listOpenFolder(int folderFd, std::string_view folder, std::vector<FolderFile>& files,
                            int statusFlags) {
    posix::Descriptor opened(folderFd);
    const std::unique_ptr<DIR, CloseFolder> dir(::fdopendir(opened.get()));
    if (!dir) {
        return errnoFailure("fdopendir", folder);
    }
    const int fd = opened.release(); // the folder stream's now
    for (;;) {
        errno = 0; // readdir tells the end from an error only by errno
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) {
                return errnoFailure("readdir", folder);
            }
            return {};
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        FolderFile file{std::string(name)};
        struct statx status {};
        const bool known = ::statx(fd, entry->d_name, statusFlags,
                                   STATX_TYPE | STATX_SIZE | STATX_BTIME | STATX_MTIME, &status) == 0;
        file.folder = known && S_ISDIR(status.stx_mode);
        if (known && S_ISREG(status.stx_mode)) {
            file.regular = true;
            file.size = static_cast<std::int64_t>(status.stx_size);
            const statx_timestamp& time =
                (status.stx_mask & STATX_BTIME) ? status.stx_btime : status.stx_mtime;
            file.creationFileTime = toFileTime(time.tv_sec, time.tv_nsec);
        }
        files.push_back(std::move(file));
    }
}

} // namespace

Result<void> listFolderFiles(std::string_view folder, std::vector<FolderFile>& files) {
    auto native = toNativePath(folder);
    if (!native) {
        return std::move(native).error();
    }
    const int fd = ::open(native->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errnoFailure("open", folder);
    }
    return listOpenFolder(fd, folder, files, 0);
}

Result<void> listFolderFiles(const ConfinedFolder& folder, std::vector<FolderFile>& files) {
    const int fd = ::openat(folder.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errnoFailure("openat", folder.resolvedPath());
    }
    return listOpenFolder(fd, folder.resolvedPath(), files, AT_SYMLINK_NOFOLLOW);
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

namespace {

bool isEntryName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

} // namespace

Result<void> renameFolderFile(const ConfinedFolder& folder, std::string_view from, std::string_view to) {
    if (!isEntryName(from) || !isEntryName(to)) {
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

Result<void> removeEmptyFolder(const ConfinedFolder& folder, std::string_view name) {
    if (!isEntryName(name)) {
        return failure(EINVAL, "unlinkat", name);
    }
    if (::unlinkat(folder.descriptor(), std::string(name).c_str(), AT_REMOVEDIR) != 0) {
        return errnoFailure("unlinkat", name);
    }
    return {};
}

} // namespace quarvel::platform
