// A snapshot of the system's threads, counting those of this process.
#include "platform/ProcessThreads.h"

#include "platform/win32/WindowsError.h"

#include <tlhelp32.h>
#include <windows.h>

namespace quarvel::platform {

// The count is of one moment and includes the calling thread; threads started after the snapshot
// are missed.
Result<std::size_t> processThreadCount() {
    const win32::Handle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot.valid()) {
        return win32::systemFailure("CreateToolhelp32Snapshot");
    }
    const DWORD self = ::GetCurrentProcessId();
    THREADENTRY32 entry{};
    // Thread32First fails unless the size is set beforehand.
    entry.dwSize = sizeof(entry);
    std::size_t count = 0;
    for (BOOL more = ::Thread32First(snapshot.get(), &entry); more;
         more = ::Thread32Next(snapshot.get(), &entry)) {
        // A thread snapshot covers the whole system whatever process id it is given, so the owner
        // is compared here.
        count += entry.th32OwnerProcessID == self ? 1 : 0;
    }
    return count;
}

} // namespace quarvel::platform
