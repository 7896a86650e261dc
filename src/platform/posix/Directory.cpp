// Directories through the C library and std::filesystem, on native paths.
#include "platform/Directory.h"

#include "platform/Drives.h"
#include "platform/LastError.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quarvel::platform {
namespace {

namespace fs = std::filesystem;

bool fail(int error) {
    setLastError(error);
    return false;
}

bool fail(const std::error_code& error) {
    return fail(error.category() == std::generic_category() || error.category() == std::system_category()
                    ? error.value()
                    : EIO);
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

bool createDirectory(std::string_view path) {
    const auto native = toNativePath(path);
    if (!native || native->empty()) {
        return fail(lastError());
    }
    return ::mkdir(native->c_str(), 0777) == 0 || fail(errno);
}

bool removeFile(std::string_view path) {
    const auto native = toNativePath(path);
    if (!native || native->empty()) {
        return fail(lastError());
    }
    if (isDirectory(*native)) {
        return fail(EISDIR);
    }
    return ::unlink(native->c_str()) == 0 || fail(errno);
}

bool findEntries(std::string_view spec, std::vector<DirectoryEntry>& entries) {
    const std::size_t cut = spec.find_last_of("/\\");
    const std::string_view pattern = cut == std::string_view::npos ? spec : spec.substr(cut + 1);
    std::string_view folder = cut == std::string_view::npos ? std::string_view(".") : spec.substr(0, cut + 1);
    const auto native = toNativePath(folder);
    if (!native) {
        return fail(lastError());
    }
    std::error_code error;
    fs::directory_iterator it(native->empty() ? fs::path(".") : fs::path(*native), error);
    if (error) {
        return fail(error);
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
        return fail(error);
    }
    return found || fail(ENOENT);
}

} // namespace quarvel::platform
