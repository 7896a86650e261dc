#include "platform/FolderTree.h"

#include "platform/Drives.h"
#include "platform/LastError.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>

namespace quarvel::platform {

bool createDirectories(std::string_view path) {
    const auto native = toNativePath(path);
    if (!native) {
        return fail(native.error().code);
    }
    if (native->empty()) {
        return fail(EINVAL);
    }
    // Each folder from the top down: one that exists already is passed, what is in the way of a
    // folder below it fails that folder's creation.
    for (std::size_t end = native->find('/', 1);; end = native->find('/', end + 1)) {
        const std::string folder = native->substr(0, end);
        if (!folder.empty() && ::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
            return fail(errno);
        }
        if (end == std::string::npos) {
            break;
        }
    }
    struct stat status {};
    if (::stat(native->c_str(), &status) != 0) {
        return fail(errno);
    }
    return S_ISDIR(status.st_mode) || fail(EEXIST);
}

bool removeTree(std::string_view path) {
    const auto native = toNativePath(path);
    if (!native) {
        return isNotFound(native.error().code) || fail(native.error().code);
    }
    if (native->empty()) {
        return fail(ENOENT);
    }
    std::error_code error;
    std::filesystem::remove_all(*native, error);
    if (!error) {
        return true;
    }
    return isNotFound(error.value()) || fail(error.value());
}

} // namespace quarvel::platform
