// Directories through the C library and std::filesystem, on native paths.
#include "platform/Directory.h"

#include "platform/Drives.h"
#include "platform/NativePath.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quarvel::platform {
namespace {

namespace fs = std::filesystem;

Error failureFrom(const std::error_code& error, std::string_view path) {
    return failure(error.category() == std::generic_category() || error.category() == std::system_category()
                       ? error.value()
                       : EIO,
                   "opendir", path);
}

} // namespace

bool isDirectory(std::string_view path) {
    const auto native = toNativePath(path);
    struct stat status {};
    return native && !native->empty() && ::stat(native->c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool pathExists(std::string_view path) {
    const auto native = toNativePath(path);
    struct stat status {};
    return native && !native->empty() && ::lstat(native->c_str(), &status) == 0;
}

Result<void> createDirectory(std::string_view path) {
    const auto native = NativePath::of(path);
    if (!native || native->empty()) {
        return failure(native ? ENOENT : native.error(), "mkdir", path);
    }
    if (::mkdir(native->c_str(), 0777) != 0) {
        return errnoFailure("mkdir", path);
    }
    return {};
}

Result<void> removeFile(std::string_view path) {
    const auto native = NativePath::of(path);
    if (!native || native->empty()) {
        return failure(native ? ENOENT : native.error(), "unlink", path);
    }
    if (isDirectory(*native)) {
        return failure(EISDIR, "unlink", path);
    }
    if (::unlink(native->c_str()) != 0) {
        return errnoFailure("unlink", path);
    }
    return {};
}

namespace {

// Without its trailing separators: /a/b/ -> /a/b, / stays /.
fs::path withoutTrailingSeparators(const fs::path& path) {
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// The folder names a drive's root (or the root of the native tree): a find-first search lists no
// "." and ".." there, and the root itself has no name to be listed under.
bool isRootFolder(std::string_view folderText, const fs::path& native) {
    const fs::path folder = withoutTrailingSeparators(native.lexically_normal());
    if (folder == "/") {
        return true;
    }
    if (!isDriveForm(folderText)) {
        return false;
    }
    const auto root = driveRoot(folderText[0]);
    return root && withoutTrailingSeparators(fs::path(*root).lexically_normal()) == folder;
}

// A spec ending in "." or "..": the folder itself, or its parent, under its own name.
Result<void> findFolderItself(std::string_view spec, std::string_view folderText,
                              std::vector<DirectoryEntry>& entries) {
    const auto native = NativePath::of(spec);
    if (!native || native->empty()) {
        return failure(native ? ENOENT : native.error(), "stat", spec);
    }
    const fs::path folder = withoutTrailingSeparators(fs::path(*native).lexically_normal());
    if (isRootFolder(folderText.empty() ? spec : folderText, folder) || folder.filename().empty()) {
        return failure(ENOENT, "stat", spec);
    }
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0) {
        return errnoFailure("stat", spec);
    }
    entries.push_back({folder.filename().string(), S_ISDIR(status.st_mode)});
    return {};
}

} // namespace

Result<void> findEntries(std::string_view spec, std::vector<DirectoryEntry>& entries) {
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
    const fs::path nativeFolder = native->empty() ? fs::path(".") : fs::path(*native);
    std::error_code error;
    fs::directory_iterator it(nativeFolder, error);
    if (error) {
        return failureFrom(error, spec);
    }
    bool found = false;
    // Every folder but a root holds "." and "..", listed first.
    if (!isRootFolder(folder, nativeFolder)) {
        for (const char* dots : {".", ".."}) {
            if (matchesWildcard(dots, pattern)) {
                entries.push_back({dots, true});
                found = true;
            }
        }
    }
    for (; it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!matchesWildcard(name, pattern)) {
            continue;
        }
        std::error_code typeError;
        entries.push_back({name, it->is_directory(typeError)});
        found = true;
    }
    if (error) {
        return failureFrom(error, spec);
    }
    if (!found) {
        return failure(ENOENT, "opendir", spec);
    }
    return {};
}

} // namespace quarvel::platform
