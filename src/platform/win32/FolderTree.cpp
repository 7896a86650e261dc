// Folder trees through Boost.Filesystem's Windows implementation, failures as error numbers.
#include "platform/FolderTree.h"

#include "platform/Directory.h"
#include "platform/Drives.h"

#include <boost/filesystem/operations.hpp>
#include <cerrno>
#include <string>

namespace quarvel::platform {
namespace {

Error failureWith(const boost::system::error_code& error, const char* step, std::string_view path) {
    return failure(error.category() == boost::system::generic_category()
                       ? error.value()
                       : (error.value() == 0 ? EIO : EACCES),
                   step, path);
}

} // namespace

Result<void> createDirectories(std::string_view path) {
    auto native = toNativePath(path);
    if (!native) {
        return std::move(native).error();
    }
    if (native->empty()) {
        return failure(EINVAL, "create_directories", path);
    }
    boost::system::error_code error;
    boost::filesystem::create_directories(*native, error);
    if (error) {
        if (isDirectory(*native)) {
            return {};
        }
        return failureWith(error.default_error_condition().category() == boost::system::generic_category()
                               ? boost::system::error_code(error.default_error_condition().value(),
                                                           boost::system::generic_category())
                               : error,
                           "create_directories", path);
    }
    if (!isDirectory(*native)) {
        return failure(EEXIST, "create_directories", path);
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
        return failure(EINVAL, "remove_all", path);
    }
    boost::system::error_code error;
    boost::filesystem::remove_all(*native, error);
    if (error && pathExists(*native)) {
        return failureWith(boost::system::error_code(error.default_error_condition().value(),
                                                     boost::system::generic_category()),
                           "remove_all", path);
    }
    return {};
}

} // namespace quarvel::platform
