// Files here belong to accounts, not to numbered users: every file counts as the process's own,
// and the numbers are 0. The account's own text is its SID.
#include "platform/FileOwner.h"

#include "platform/Drives.h"
#include "platform/LastError.h"
#include "platform/win32/OwnerOnlyAccess.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <memory>
#include <sddl.h>
#include <vector>
#include <windows.h>

namespace quarvel::platform {

std::optional<StandingEntry> standingEntry(std::string_view path) {
    const auto native = win32::systemPath(path);
    if (!native) {
        return std::nullopt;
    }
    const DWORD attributes = ::GetFileAttributesA(native->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return win32::failWithSystemError(std::optional<StandingEntry>());
    }
    StandingEntry entry;
    entry.link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    entry.folder = !entry.link && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return entry;
}

unsigned effectiveUser() {
    return 0;
}

std::optional<std::string> effectiveUserId() {
    HANDLE opened = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &opened)) {
        return win32::failWithSystemError(std::optional<std::string>());
    }
    const win32::Handle token(opened);
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> tokenUser(size);
    if (size == 0 || !::GetTokenInformation(token.get(), TokenUser, tokenUser.data(), size, &size)) {
        return win32::failWithSystemError(std::optional<std::string>());
    }
    char* text = nullptr;
    if (!::ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(tokenUser.data())->User.Sid, &text)) {
        return win32::failWithSystemError(std::optional<std::string>());
    }
    const std::unique_ptr<void, win32::LocalFreer> sid(text);
    return std::string(text);
}

std::string userText(unsigned user) {
    return "uid " + std::to_string(user);
}

} // namespace quarvel::platform
