// Folder trees through Boost.Filesystem's Windows implementation, failures as error numbers.
#include "platform/FolderTree.h"

#include "platform/Directory.h"
#include "platform/Drives.h"
#include "platform/LastError.h"

#include <boost/filesystem/operations.hpp>
#include <cerrno>
#include <string>

namespace quarvel::platform {
namespace {

bool failWith(const boost::system::error_code& error) {
    setLastError(error.category() == boost::system::generic_category() ? error.value()
                                                                       : (error.value() == 0 ? EIO : EACCES));
    return false;
}

} // namespace

bool createDirectories(std::string_view path) {
    const auto native = toNativePath(path);
    if (!native) {
        return fail(native.error().code);
    }
    if (native->empty()) {
        setLastError(EINVAL);
        return false;
    }
    boost::system::error_code error;
    boost::filesystem::create_directories(*native, error);
    if (error) {
        if (isDirectory(*native)) {
            return true;
        }
        return failWith(error.default_error_condition().category() == boost::system::generic_category()
                            ? boost::system::error_code(error.default_error_condition().value(),
                                                        boost::system::generic_category())
                            : error);
    }
    if (!isDirectory(*native)) {
        setLastError(EEXIST);
        return false;
    }
    return true;
}

bool removeTree(std::string_view path) {
    const auto native = toNativePath(path);
    if (!native) {
        return isNotFound(native.error().code) ||
               fail(native.error().code); // what is named nowhere is not there to remove
    }
    if (native->empty()) {
        setLastError(EINVAL);
        return false;
    }
    boost::system::error_code error;
    boost::filesystem::remove_all(*native, error);
    if (error && pathExists(*native)) {
        return failWith(boost::system::error_code(error.default_error_condition().value(),
                                                  boost::system::generic_category()));
    }
    return true;
}

} // namespace quarvel::platform
