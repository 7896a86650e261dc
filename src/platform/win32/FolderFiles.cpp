#include "platform/FolderFiles.h"

#include "platform/LastError.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <string>
#include <windows.h>

namespace quarvel::platform {

bool listFolderFiles(std::string_view folder, std::vector<FolderFile>& files) {
    if (folder.empty()) {
        setLastError(ENOENT);
        return false;
    }
    std::string spec(folder);
    if (spec.back() != '\\' && spec.back() != '/') {
        spec.push_back('\\');
    }
    spec.push_back('*');
    // One search gives every entry with its size and times: no query per entry.
    WIN32_FIND_DATAA found{};
    const HANDLE search = ::FindFirstFileA(spec.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return win32::failWithSystemError(false);
    }
    do {
        const std::string_view name = found.cFileName;
        if (name == "." || name == "..") {
            continue;
        }
        FolderFile file{std::string(name)};
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0) {
            file.regular = true;
            file.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) |
                                                  found.nFileSizeLow);
            file.creationFileTime = win32::ticksOf(found.ftCreationTime);
        }
        files.push_back(std::move(file));
    } while (::FindNextFileA(search, &found));
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    if (error != ERROR_NO_MORE_FILES) {
        setLastError(win32::errnoOf(error));
        return false;
    }
    return true;
}

} // namespace quarvel::platform
