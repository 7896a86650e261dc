#include "UserPath.h"

#include "platform/Drives.h"
#include "platform/FileStatus.h"
#include "platform/FolderListing.h"

#include <algorithm>
#include <string_view>
#include <vector>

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

// Whether the folder a missing native path would be in stands (a bare name is in the current one).
bool inAFolder(const std::string& native) {
    const auto separator = std::find_if(native.rbegin(), native.rend(), platform::isNativeSeparator);
    if (separator == native.rend()) {
        return true;
    }
    const auto length = static_cast<std::size_t>(native.rend() - separator - 1);
    return platform::isFolder(length == 0 ? native.substr(0, 1) : native.substr(0, length));
}

} // namespace

PathKind pathKind(const std::string& typed) {
    const auto native = platform::toNativePath(typed);
    if (!native) {
        return PathKind::missingFolder; // a drive that is not mapped, or a network name
    }
    const auto standing = platform::pathKind(*native);
    if (!standing || *standing == platform::PathKind::regularFile) {
        return PathKind::file; // what cannot be queried is reported when it is opened
    }
    switch (*standing) {
    case platform::PathKind::folder:
        return PathKind::folder;
    case platform::PathKind::missing:
        return namesAFolder(typed) || !inAFolder(*native) ? PathKind::missingFolder : PathKind::file;
    default:
        return PathKind::special;
    }
}

std::optional<std::error_code> folderListingProblem(const std::string& typed) {
    const auto native = platform::toNativePath(typed);
    if (!native) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    std::vector<platform::FolderFile> entries;
    const auto listed = platform::listFolderFiles(*native, entries);
    if (listed) {
        return std::nullopt;
    }
    return std::error_code(listed.error().code, std::generic_category());
}

} // namespace quarvel::cli
