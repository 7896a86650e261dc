#include "UserPath.h"

#include "platform/Drives.h"

#include <filesystem>

namespace quarvel::cli {

PathKind pathKind(const std::string& typed) {
    const auto native = platform::toNativePath(typed);
    if (!native) {
        return PathKind::File;
    }
    std::error_code error;
    const auto status = std::filesystem::status(*native, error);
    if (std::filesystem::is_directory(status)) {
        return PathKind::Folder;
    }
    if (error || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) {
        return PathKind::File;
    }
    return PathKind::Special;
}

std::optional<std::error_code> folderListingProblem(const std::string& typed) {
    const auto native = platform::toNativePath(typed);
    if (!native) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    std::error_code error;
    std::filesystem::directory_iterator listing(*native, error);
    return error ? std::optional(error) : std::nullopt;
}

} // namespace quarvel::cli
