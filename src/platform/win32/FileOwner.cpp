// Files here belong to accounts, not to numbered users: every file counts as the process's own,
// and the numbers are 0.
#include "platform/FileOwner.h"

#include "platform/Drives.h"
#include "platform/LastError.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <windows.h>

namespace quarvel::platform {

Result<StandingEntry> standingEntry(std::string_view path) {
    auto native = win32::systemPath(path);
    if (!native) {
        return std::move(native).error();
    }
    const DWORD attributes = ::GetFileAttributesA(native->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return win32::systemFailure("GetFileAttributesA", path);
    }
    StandingEntry entry;
    entry.link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    entry.folder = !entry.link && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return entry;
}

unsigned effectiveUser() {
    return 0;
}

std::string userText(unsigned user) {
    return "uid " + std::to_string(user);
}

} // namespace quarvel::platform
