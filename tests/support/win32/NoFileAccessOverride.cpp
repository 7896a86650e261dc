#include "support/NoFileAccessOverride.h"

#include <system_error>
#include <windows.h>

namespace quarvel::test {
namespace {

// The privileges that let an administrator read and write past a file's access list, on the
// process token: threads without a token of their own use it.
bool setOverrides(bool enabled, unsigned* wereEnabled) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        return false;
    }
    bool done = true;
    const char* names[] = {SE_BACKUP_NAME, SE_RESTORE_NAME};
    for (unsigned i = 0; i < 2; ++i) {
        TOKEN_PRIVILEGES wanted{};
        wanted.PrivilegeCount = 1;
        wanted.Privileges[0].Attributes = enabled && (wereEnabled[i] != 0) ? SE_PRIVILEGE_ENABLED : 0;
        if (!::LookupPrivilegeValueA(nullptr, names[i], &wanted.Privileges[0].Luid)) {
            continue; // the system does not know it: nothing to take away
        }
        TOKEN_PRIVILEGES before{};
        DWORD size = sizeof before;
        if (!::AdjustTokenPrivileges(token, FALSE, &wanted, sizeof before, &before, &size)) {
            done = false;
        } else if (!enabled) {
            wereEnabled[i] =
                before.PrivilegeCount == 1 && (before.Privileges[0].Attributes & SE_PRIVILEGE_ENABLED) != 0;
        }
    }
    ::CloseHandle(token);
    return done;
}

} // namespace

NoFileAccessOverride::NoFileAccessOverride() {
    if (!setOverrides(false, m_effective)) {
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "AdjustTokenPrivileges");
    }
}

NoFileAccessOverride::~NoFileAccessOverride() {
    // What was enabled before is enabled again; a failure leaves them off, which is the safer way.
    setOverrides(true, m_effective);
}

} // namespace quarvel::test
