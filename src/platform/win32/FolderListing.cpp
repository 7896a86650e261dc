// Folder listings through FindFirstFileW: one search gives every entry with its size and times.
#include "platform/FolderListing.h"

#include "platform/Drives.h"
#include "platform/NativePath.h"
#include "platform/win32/FolderPath.h"
#include "platform/win32/FolderSearch.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <string>
#include <windows.h>

namespace quarvel::platform {

Result<void> findEntries(std::string_view spec, std::vector<FolderEntry>& entries) {
    const auto native = NativePath::of(spec);
    if (!native) {
        return failure(native.error(), "FindFirstFileW", spec);
    }
    // "." and ".." come as the search gives them: a folder's own entries, so "*" finds something
    // in an empty folder. ENOENT when nothing matched.
    return win32::forEachFound(*native, [&](const win32::FoundEntry& found) {
        entries.push_back({found.name, (found.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    });
}

namespace {

// A link (a reparse point) counts as regular only when links are followed.
Result<void> listFiles(std::string_view folder, bool followLinks, std::vector<FolderFile>& files) {
    if (folder.empty()) {
        return failure(ENOENT, "FindFirstFileW", folder);
    }
    std::string spec(folder);
    if (spec.back() != '\\' && spec.back() != '/') {
        spec.push_back('\\');
    }
    spec.push_back('*');
    // One search gives every entry with its size and times: no query per entry.
    return win32::forEachFound(spec, [&](const win32::FoundEntry& found) {
        const std::string_view name = found.name;
        if (name == "." || name == "..") {
            return;
        }
        FolderFile file{std::string(name)};
        const bool link = (found.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (link && !followLinks) {
            // neither regular nor a folder: what it points to is not looked at
        } else if ((found.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            file.folder = true;
        } else if ((found.attributes & FILE_ATTRIBUTE_DEVICE) == 0) {
            file.regular = true;
            file.size = static_cast<std::int64_t>(found.size);
            file.creationFileTime = win32::ticksOf(found.creationTime);
        }
        files.push_back(std::move(file));
    });
}

} // namespace

Result<void> listFolderFiles(std::string_view folder, std::vector<FolderFile>& files) {
    auto native = toNativePath(folder);
    if (!native) {
        return std::move(native).error();
    }
    return listFiles(*native, true, files);
}

Result<void> listFolderFiles(const NativePath& folder, std::vector<FolderFile>& files) {
    if (!folder) {
        return failure(folder.error(), "FindFirstFileW");
    }
    return listFiles(*folder, true, files);
}

Result<void> listFolderFiles(const ConfinedFolder& folder, std::vector<FolderFile>& files) {
    return listFiles(folder.resolvedPath(), false, files);
}

} // namespace quarvel::platform
