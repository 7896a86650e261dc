/*
 * Sorts a typed path by what stands there, and tests whether a folder can be listed. Both
 * functions first turn the text into a native path and use the non-throwing filesystem calls, so
 * failures come back as values.
 */
#include "UserPath.h"

#include "platform/Drives.h"

#include <filesystem>
#include <string_view>

namespace quarvel::cli {
namespace {

// C:, C:\, dir/ or C:\dir\ can only name a folder. A native name may hold a '\'.
bool namesAFolder(std::string_view typed) {
    if (platform::isDriveForm(typed)) {
        // Two characters are a bare drive such as C:, which has no separator to test.
        return typed.size() == 2 || typed.back() == '\\' || typed.back() == '/';
    }
    return !typed.empty() && platform::isNativeSeparator(typed.back());
}

} // namespace

PathKind pathKind(const std::string& typed) {
    const auto native = platform::toNativePath(typed);
    if (!native) {
        return PathKind::missingFolder; // a drive that is not mapped, or a network name
    }
    std::error_code error;
    const auto status = std::filesystem::status(*native, error);
    if (std::filesystem::is_directory(status)) {
        return PathKind::folder;
    }
    if (status.type() == std::filesystem::file_type::not_found) {
        const std::filesystem::path parent = std::filesystem::path(*native).parent_path();
        std::error_code ignored;
        // A bare name has an empty parent, meaning the current folder. So a missing "x.bin" counts
        // as a file, but "new/" as a missing folder.
        const bool inAFolder = parent.empty() || std::filesystem::is_directory(parent, ignored);
        return namesAFolder(typed) || !inAFolder ? PathKind::missingFolder : PathKind::file;
    }
    // A path that cannot be examined counts as a file, so that scanning it reports the error.
    if (error || !std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) {
        return PathKind::file;
    }
    return PathKind::special;
}

std::optional<std::error_code> folderListingProblem(const std::string& typed) {
    const auto native = platform::toNativePath(typed);
    if (!native) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    std::error_code error;
    // Constructing the iterator opens the folder, which is enough to bring out the error; no entry
    // is used.
    std::filesystem::directory_iterator listing(*native, error);
    return error ? std::optional(error) : std::nullopt;
}

} // namespace quarvel::cli
