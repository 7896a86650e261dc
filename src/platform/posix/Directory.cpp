// Directories through the C library and std::filesystem, on native paths.
#include "platform/Directory.h"

#include "platform/Drives.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quarvel::platform {
namespace {

namespace fs = std::filesystem;

int errorNumber(const std::error_code& error) {
    return error.category() == std::generic_category() || error.category() == std::system_category()
               ? error.value()
               : EIO;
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

int createDirectory(std::string_view path) {
    const auto native = toNativePath(path);
    if (!native || native->empty()) {
        return ENOENT;
    }
    return ::mkdir(native->c_str(), 0777) == 0 ? 0 : errno;
}

int removeFile(std::string_view path) {
    const auto native = toNativePath(path);
    if (!native || native->empty()) {
        return ENOENT;
    }
    if (isDirectory(*native)) {
        return EISDIR;
    }
    return ::unlink(native->c_str()) == 0 ? 0 : errno;
}

int findEntries(std::string_view spec, std::vector<DirectoryEntry>& entries) {
    const std::size_t cut = spec.find_last_of("/\\");
    const std::string_view pattern = cut == std::string_view::npos ? spec : spec.substr(cut + 1);
    std::string_view folder = cut == std::string_view::npos ? std::string_view(".") : spec.substr(0, cut + 1);
    const auto native = toNativePath(folder);
    if (!native) {
        return ENOENT;
    }
    std::error_code error;
    fs::directory_iterator it(native->empty() ? fs::path(".") : fs::path(*native), error);
    if (error) {
        return errorNumber(error);
    }
    bool found = false;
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
        return errorNumber(error);
    }
    return found ? 0 : ENOENT;
}

} // namespace quarvel::platform
