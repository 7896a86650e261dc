// The access list that keeps a folder for the running user alone: owned by the process token's
// user, full control for that user and for the system's own accounts (SYSTEM, the Administrators
// group, as on the user's profile folders) and no one else, handed down to what is made inside,
// and protected from what the parent folder hands down.
#pragma once

#include "platform/Result.h"

#include <accctrl.h>
#include <memory>
#include <string>
#include <windows.h>

namespace quarvel::platform::win32 {

// A file's access list as a descriptor's text (SDDL, the list alone), read through a handle with
// READ_CONTROL; empty when it cannot be read.
std::string accessListOf(HANDLE file);
// Gives a file (a handle with WRITE_DAC) the access list accessListOf read from another, with an
// entry that lets the running user go on reading and writing it.
Result<void> setAccessList(HANDLE file, const std::string& list);
// Gives a file (a handle with WRITE_DAC) the protected list of a store's files: full control for
// the running user and the system's own accounts (as OwnerOnlyAccess gives a folder) and no one
// else, whatever its folder hands down.
Result<void> setOwnerOnlyAccessList(HANDLE file);

// Frees what the system allocated with LocalAlloc (descriptors, SID texts) when it goes.
struct LocalFreer {
    void operator()(void* memory) const noexcept { ::LocalFree(memory); }
};

class OwnerOnlyAccess {
public:
    // The descriptor for the process's own user; the error when the token cannot be read.
    static Result<OwnerOnlyAccess> forProcessUser();

    // For CreateDirectoryW and CreateMutexA: the folder or object is made with this descriptor.
    SECURITY_ATTRIBUTES* attributes() noexcept { return &m_attributes; }

    // Checks the folder a handle (READ_CONTROL) stands for: EACCES when another account owns it,
    // nothing changed. The owner's folder whose access list grants anyone else (but the system's
    // own accounts) anything, or takes entries from its parent, gets this one (the handle needs
    // WRITE_DAC then). A list that cannot be read or set fails with the system's reason.
    Result<void> keepFolder(HANDLE folder) const;
    // Whether the entry a handle (READ_CONTROL) stands for is owned by this user or by the
    // system's own accounts (LocalSystem, the Administrators group), the owners whose links are
    // followed. The error when its owner cannot be read.
    Result<bool> trustsOwnerOf(HANDLE entry) const;
    // The same for a kernel object (READ_CONTROL): a named object of the global namespace that
    // another account made first is not one of this user's.
    Result<bool> trustsOwnerOfObject(HANDLE object) const;

private:
    OwnerOnlyAccess() = default;
    Result<bool> trustsOwner(HANDLE handle, SE_OBJECT_TYPE type) const;
    std::unique_ptr<void, LocalFreer> m_descriptor;
    PSID m_user = nullptr; // inside m_descriptor, as its owner
    SECURITY_ATTRIBUTES m_attributes{};
};

} // namespace quarvel::platform::win32
