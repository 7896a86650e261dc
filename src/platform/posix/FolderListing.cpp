// Folder listings through the C library's folder streams, on native paths.
#include "platform/FolderListing.h"

#include "platform/Drives.h"
#include "platform/FileTimes.h"
#include "platform/NativePath.h"
#include "platform/posix/Descriptor.h"
#include "platform/posix/FolderStream.h"
#include "platform/posix/LexicalPath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::platform {
namespace {

// The folder names a drive's root (or the root of the native tree): a find-first search lists no
// "." and ".." there, and the root itself has no name to be listed under.
bool isRootFolder(std::string_view folderText, const std::string& normal) {
    if (normal == "/") {
        return true;
    }
    if (!isDriveForm(folderText)) {
        return false;
    }
    const auto root = driveRoot(folderText[0]);
    return root && posix::lexicallyNormal(*root) == normal;
}

// A spec ending in "." or "..": the folder itself, or its parent, under its own name.
Result<void> findFolderItself(std::string_view spec, std::string_view folderText,
                              std::vector<FolderEntry>& entries) {
    const auto native = NativePath::of(spec);
    if (!native || native->empty()) {
        return failure(native ? ENOENT : native.error(), "stat", spec);
    }
    const std::string folder = posix::lexicallyNormal(*native);
    if (isRootFolder(folderText.empty() ? spec : folderText, folder) || posix::lastPart(folder).empty()) {
        return failure(ENOENT, "stat", spec);
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        return errnoFailure("stat", spec);
    }
    entries.push_back({std::string(posix::lastPart(folder)), S_ISDIR(status.st_mode)});
    return {};
}

} // namespace

Result<void> findEntries(std::string_view spec, std::vector<FolderEntry>& entries) {
    if (spec.find('\0') != std::string_view::npos) {
        return failure(EINVAL, "opendir", spec); // a pattern holding NUL is refused as a path holding one is
    }
    const std::size_t cut = spec.find_last_of("/\\");
    std::string_view pattern = cut == std::string_view::npos ? spec : spec.substr(cut + 1);
    std::string_view folder = cut == std::string_view::npos ? std::string_view(".") : spec.substr(0, cut + 1);
    if (pattern == "." || pattern == "..") {
        return findFolderItself(spec, folder, entries);
    }
    // As path texts do, the pattern loses its trailing dots and spaces: "ab." finds "ab".
    while (!pattern.empty() && (pattern.back() == '.' || pattern.back() == ' ')) {
        pattern.remove_suffix(1);
    }
    if (pattern.empty()) {
        return failure(ENOENT, "opendir", spec);
    }
    const auto native = NativePath::of(folder);
    if (!native) {
        return failure(native.error(), "opendir", spec);
    }
    const std::string nativeFolder = native->empty() ? std::string(".") : *native;
    posix::Descriptor opened(::open(nativeFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const posix::FolderStream dir(opened.valid() ? ::fdopendir(opened.get()) : nullptr);
    if (!dir) {
        return errnoFailure("opendir", spec);
    }
    const int fd = opened.release(); // the folder stream's now
    bool found = false;
    // Every folder but a root holds "." and "..", listed first.
    if (!isRootFolder(folder, posix::lexicallyNormal(nativeFolder))) {
        for (const char* dots : {".", ".."}) {
            if (matchesWildcard(dots, pattern)) {
                entries.push_back({dots, true});
                found = true;
            }
        }
    }
    auto read = posix::forEachEntry(dir.get(), spec, [&](const char* name) {
        if (!matchesWildcard(name, pattern)) {
            return;
        }
        struct stat status {};
        entries.push_back({name, ::fstatat(fd, name, &status, 0) == 0 && S_ISDIR(status.st_mode)});
        found = true;
    });
    if (!read) {
        return read;
    }
    if (!found) {
        return failure(ENOENT, "opendir", spec);
    }
    return {};
}

namespace {

// Lists the folder that fd holds open (taken over and closed); statusFlags for the entries' query.
Result<void> listOpenFolder(int folderFd, std::string_view folder, std::vector<FolderFile>& files,
                            int statusFlags) {
    posix::Descriptor opened(folderFd);
    const posix::FolderStream dir(::fdopendir(opened.get()));
    if (!dir) {
        return errnoFailure("fdopendir", folder);
    }
    const int fd = opened.release(); // the folder stream's now
    return posix::forEachEntry(dir.get(), folder, [&](const char* name) {
        FolderFile file{std::string(name)};
        struct statx status {};
        const bool known =
            ::statx(fd, name, statusFlags, STATX_TYPE | STATX_SIZE | STATX_BTIME | STATX_MTIME, &status) == 0;
        file.folder = known && S_ISDIR(status.stx_mode);
        if (known && S_ISREG(status.stx_mode)) {
            file.regular = true;
            file.size = static_cast<std::int64_t>(status.stx_size);
            const statx_timestamp& time =
                (status.stx_mask & STATX_BTIME) ? status.stx_btime : status.stx_mtime;
            file.creationFileTime = toFileTime(time.tv_sec, time.tv_nsec);
        }
        files.push_back(std::move(file));
    });
}

// A native folder, named in an error as shown.
Result<void> listNativeFolder(const std::string& native, std::string_view shown,
                              std::vector<FolderFile>& files) {
    const int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errnoFailure("open", shown);
    }
    return listOpenFolder(fd, shown, files, 0);
}

} // namespace

Result<void> listFolderFiles(std::string_view folder, std::vector<FolderFile>& files) {
    auto native = toNativePath(folder);
    if (!native) {
        return std::move(native).error();
    }
    return listNativeFolder(*native, folder, files);
}

Result<void> listFolderFiles(const NativePath& folder, std::vector<FolderFile>& files) {
    if (!folder) {
        return failure(folder.error(), "open");
    }
    return listNativeFolder(*folder, *folder, files);
}

Result<void> listFolderFiles(const ConfinedFolder& folder, std::vector<FolderFile>& files) {
    const int fd = ::openat(folder.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errnoFailure("openat", folder.resolvedPath());
    }
    return listOpenFolder(fd, folder.resolvedPath(), files, AT_SYMLINK_NOFOLLOW);
}

} // namespace quarvel::platform
