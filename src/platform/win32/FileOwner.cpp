// Files here belong to accounts, not to numbered users: every file counts as the process's own,
// and the numbers are 0. The account's own text is its SID.
#include "platform/FileOwner.h"

#include "platform/Drives.h"
#include "platform/win32/OwnerOnlyAccess.h"
#include "platform/win32/PathCalls.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WindowsError.h"

#include <aclapi.h>
#include <cerrno>
#include <memory>
#include <sddl.h>
#include <vector>
#include <windows.h>

namespace quarvel::platform {

Result<StandingEntry> standingEntry(std::string_view path) {
    auto native = win32::systemPath(path);
    if (!native) {
        return std::move(native).error();
    }
    const DWORD attributes = win32::getFileAttributes(*native);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return win32::systemFailure("GetFileAttributesW", path);
    }
    StandingEntry entry;
    entry.link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    entry.folder = !entry.link && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.regular = !entry.link && !entry.folder && (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
    return entry;
}

unsigned effectiveUser() {
    return 0;
}

namespace {

// The process token's TOKEN_USER.
Result<std::vector<unsigned char>> tokenUser() {
    HANDLE opened = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &opened)) {
        return win32::systemFailure("OpenProcessToken");
    }
    const win32::Handle token(opened);
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    if (size == 0 || !::GetTokenInformation(token.get(), TokenUser, user.data(), size, &size)) {
        return win32::systemFailure("GetTokenInformation");
    }
    return user;
}

} // namespace

Result<std::string> effectiveUserId() {
    auto user = tokenUser();
    if (!user) {
        return std::move(user).error();
    }
    char* text = nullptr;
    if (!::ConvertSidToStringSidA(reinterpret_cast<const TOKEN_USER*>(user->data())->User.Sid, &text)) {
        return win32::systemFailure("ConvertSidToStringSidA");
    }
    const std::unique_ptr<void, win32::LocalFreer> sid(text);
    return std::string(text);
}

Result<bool> isOwnFolder(std::string_view path) {
    auto native = win32::systemPath(path);
    if (!native) {
        return std::move(native).error();
    }
    auto user = tokenUser();
    if (!user) {
        return std::move(user).error();
    }
    const win32::Handle entry(
        win32::createFile(*native, READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
    if (!entry.get()) {
        return win32::systemFailure("CreateFileW", path);
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(entry.get(), &information)) {
        return win32::systemFailure("GetFileInformationByHandle", path);
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return false;
    }
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD status = ::GetSecurityInfo(entry.get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                           nullptr, nullptr, nullptr, &descriptor);
    if (status != ERROR_SUCCESS) {
        ::SetLastError(status);
        return win32::systemFailure("GetSecurityInfo", path);
    }
    const std::unique_ptr<void, win32::LocalFreer> held(descriptor);
    return owner != nullptr && ::EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(user->data())->User.Sid);
}

std::string userText(unsigned user) {
    return "uid " + std::to_string(user);
}

} // namespace quarvel::platform
