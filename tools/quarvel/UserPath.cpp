#include "UserPath.h"

#include "platform/Drives.h"

#include <filesystem>

namespace quarvel::cli {

bool namesFolder(const std::string& typed) {
    const auto native = platform::toNativePath(typed);
    std::error_code error;
    return native && std::filesystem::is_directory(*native, error);
}

std::string folderListingProblem(const std::string& typed) {
    const auto native = platform::toNativePath(typed);
    if (!native) {
        return "No such drive";
    }
    std::error_code error;
    std::filesystem::directory_iterator listing(*native, error);
    return error ? error.message() : std::string();
}

} // namespace quarvel::cli
