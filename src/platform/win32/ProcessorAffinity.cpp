#include "platform/ProcessorAffinity.h"

#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <windows.h>

namespace quarvel::platform {

Result<void> setProcessAffinityMask(std::uint64_t mask) {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system)) {
        return win32::systemFailure("GetProcessAffinityMask");
    }
    // The system refuses a processor it does not have itself; an empty mask is refused here too.
    if (mask == 0 || (mask & ~static_cast<std::uint64_t>(system)) != 0) {
        return failure(EINVAL, "SetProcessAffinityMask");
    }
    if (!::SetProcessAffinityMask(::GetCurrentProcess(), static_cast<DWORD_PTR>(mask))) {
        return win32::systemFailure("SetProcessAffinityMask");
    }
    return {};
}

} // namespace quarvel::platform
