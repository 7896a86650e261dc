#include "platform/win32/OwnerOnlyAccess.h"

#include "platform/win32/WindowsError.h"

#include <aclapi.h>
#include <cerrno>
#include <sddl.h>
#include <string>
#include <vector>

namespace quarvel::platform::win32 {
namespace {

using LocalMemory = std::unique_ptr<void, LocalFreer>;

// Every entry allows, and names the user or one of the system's own accounts; the list is the
// folder's own, not its parent's.
bool grantsUserAlone(PSECURITY_DESCRIPTOR descriptor, PACL list, PSID user) {
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (list == nullptr || !::GetSecurityDescriptorControl(descriptor, &control, &revision) ||
        (control & SE_DACL_PROTECTED) == 0) {
        return false; // no list at all lets everyone in
    }
    for (DWORD index = 0; index < list->AceCount; ++index) {
        void* entry = nullptr;
        if (!::GetAce(list, index, &entry)) {
            return false;
        }
        const auto* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        PSID named = const_cast<DWORD*>(&allowed->SidStart);
        if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE ||
            !(::EqualSid(named, user) || ::IsWellKnownSid(named, WinLocalSystemSid) ||
              ::IsWellKnownSid(named, WinBuiltinAdministratorsSid))) {
            return false;
        }
    }
    return true;
}

// The error of a call that gives its Windows code as its result.
Error statusFailure(DWORD status, const char* step) {
    return failure(errnoOf(status), step);
}

// The running user's SID as text.
Result<std::string> processUserText() {
    HANDLE opened = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &opened)) {
        return systemFailure("OpenProcessToken");
    }
    const Handle token(opened);
    DWORD size = 0;
    ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> tokenUser(size);
    if (size == 0 || !::GetTokenInformation(token.get(), TokenUser, tokenUser.data(), size, &size)) {
        return systemFailure("GetTokenInformation");
    }
    char* text = nullptr;
    if (!::ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(tokenUser.data())->User.Sid, &text)) {
        return systemFailure("ConvertSidToStringSidA");
    }
    const LocalMemory sid(text);
    return std::string(text);
}

// Sets the access list an SDDL text gives on an open file or folder.
Result<void> setListText(HANDLE file, const std::string& form) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(form.c_str(), SDDL_REVISION_1, &descriptor,
                                                                nullptr)) {
        return systemFailure("ConvertStringSecurityDescriptorToSecurityDescriptorA");
    }
    const LocalMemory held(descriptor);
    if (!::SetKernelObjectSecurity(file, DACL_SECURITY_INFORMATION, descriptor)) {
        return systemFailure("SetKernelObjectSecurity");
    }
    return {};
}

} // namespace

std::string accessListOf(HANDLE file) {
    PSECURITY_DESCRIPTOR read = nullptr;
    PACL list = nullptr;
    if (::GetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list, nullptr,
                          &read) != ERROR_SUCCESS) {
        return {};
    }
    const LocalMemory held(read);
    char* text = nullptr;
    if (!::ConvertSecurityDescriptorToStringSecurityDescriptorA(read, SDDL_REVISION_1,
                                                                DACL_SECURITY_INFORMATION, &text, nullptr)) {
        return {};
    }
    const LocalMemory heldText(text);
    return text;
}

Result<void> setAccessList(HANDLE file, const std::string& list) {
    auto user = processUserText();
    if (!user) {
        return std::move(user).error();
    }
    // A list that lets everyone in (no list at all) takes no entry, nor one that has it already
    // (a copy's copy).
    const std::string entry = "(A;;FA;;;" + *user + ")";
    const bool kept =
        list.find("NO_ACCESS_CONTROL") != std::string::npos || list.find(entry) != std::string::npos;
    const std::string form = kept ? list : list + entry;
    return setListText(file, form);
}

Result<void> setOwnerOnlyAccessList(HANDLE file) {
    auto user = processUserText();
    if (!user) {
        return std::move(user).error();
    }
    // The folder's entries without their handing down, which a file has no use for.
    const std::string form = "D:P(A;;FA;;;" + *user + ")(A;;FA;;;SY)(A;;FA;;;BA)";
    return setListText(file, form);
}

Result<OwnerOnlyAccess> OwnerOnlyAccess::forProcessUser() {
    auto user = processUserText();
    if (!user) {
        return std::move(user).error();
    }
    const std::string& text = *user;
    // Owner, then a protected list (P): full access (FA), handed down to the folders (CI) and
    // files (OI) made inside, for the user, and for SYSTEM (SY) and the Administrators (BA) as on
    // Windows' own per-user folders (the profile, AppData): the system's services (backup, the
    // volume's shadow copies, the indexer) run as SYSTEM, and an administrator may take any
    // folder over anyway, so leaving either out keeps no one away and only breaks them.
    const std::string form =
        std::string("O:") + text + "D:P(A;OICI;FA;;;" + text + ")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(form.c_str(), SDDL_REVISION_1, &descriptor,
                                                                nullptr)) {
        return systemFailure("ConvertStringSecurityDescriptorToSecurityDescriptorA");
    }
    OwnerOnlyAccess access;
    access.m_descriptor.reset(descriptor);
    BOOL defaulted = FALSE;
    if (!::GetSecurityDescriptorOwner(descriptor, &access.m_user, &defaulted) || access.m_user == nullptr) {
        return systemFailure("GetSecurityDescriptorOwner");
    }
    access.m_attributes = SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    return access;
}

Result<void> OwnerOnlyAccess::keepFolder(HANDLE folder) const {
    PSID owner = nullptr;
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR read = nullptr;
    const DWORD status =
        ::GetSecurityInfo(folder, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                          &owner, nullptr, &list, nullptr, &read);
    if (status != ERROR_SUCCESS) {
        return statusFailure(status, "GetSecurityInfo");
    }
    const LocalMemory current(read);
    if (owner == nullptr || !::EqualSid(owner, m_user)) {
        return failure(EACCES, "GetSecurityInfo"); // another account's folder
    }
    if (grantsUserAlone(read, list, m_user)) {
        return {};
    }
    const Handle writable(::ReOpenFile(folder, READ_CONTROL | WRITE_DAC,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
    if (!writable.valid()) {
        return systemFailure("ReOpenFile");
    }
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL ownList = nullptr;
    if (!::GetSecurityDescriptorDacl(m_descriptor.get(), &present, &ownList, &defaulted)) {
        return systemFailure("GetSecurityDescriptorDacl");
    }
    // SetSecurityInfo hands the new list down to what the folder holds already; the descriptor
    // set as it is after it leaves the folder's own list exactly this one (Wine's SetSecurityInfo
    // merges the parent's entries back in).
    const DWORD set = ::SetSecurityInfo(writable.get(), SE_FILE_OBJECT,
                                        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                        nullptr, nullptr, ownList, nullptr);
    if (set != ERROR_SUCCESS) {
        return statusFailure(set, "SetSecurityInfo");
    }
    if (!::SetKernelObjectSecurity(writable.get(), DACL_SECURITY_INFORMATION, m_descriptor.get())) {
        return systemFailure("SetKernelObjectSecurity");
    }
    return {};
}

Result<bool> OwnerOnlyAccess::trustsOwnerOf(HANDLE entry) const {
    return trustsOwner(entry, SE_FILE_OBJECT);
}

Result<bool> OwnerOnlyAccess::trustsOwnerOfObject(HANDLE object) const {
    return trustsOwner(object, SE_KERNEL_OBJECT);
}

Result<bool> OwnerOnlyAccess::trustsOwner(HANDLE handle, SE_OBJECT_TYPE type) const {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR read = nullptr;
    const DWORD status =
        ::GetSecurityInfo(handle, type, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr, &read);
    if (status != ERROR_SUCCESS) {
        return statusFailure(status, "GetSecurityInfo");
    }
    const LocalMemory current(read);
    return owner != nullptr && (::EqualSid(owner, m_user) || ::IsWellKnownSid(owner, WinLocalSystemSid) ||
                                ::IsWellKnownSid(owner, WinBuiltinAdministratorsSid));
}

} // namespace quarvel::platform::win32
