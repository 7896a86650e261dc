/*
 * Throws the Boost filesystem exception for a failed step, placing the code in the system
 * category, whose messages describe operating system errors.
 */
#include "util/FileSystemError.h"

#include <boost/filesystem/exception.hpp>
#include <boost/system/error_code.hpp>

namespace quarvel::util {

void raiseFileSystemError(const char* operation, const std::string& path, int code) {
    throw boost::filesystem::filesystem_error(
        operation, path, boost::system::error_code(code, boost::system::system_category()));
}

} // namespace quarvel::util
