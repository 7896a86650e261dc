#include "platform/FolderTree.h"

#include "platform/Drives.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <system_error>

namespace quarvel::platform {

Result<void> createDirectories(std::string_view path) {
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
    std::error_code error;
    std::filesystem::remove_all(*native, error);
    if (error && !isNotFound(error.value())) {
        return failure(error.value(), "remove_all", path);
    }
    return {};
}

} // namespace quarvel::platform
