// A console of the process's own, with standard output pointed at it.
#include "platform/Console.h"

#include "platform/LastError.h"
#include "platform/win32/WindowsError.h"

#include <cstdio>
#include <windows.h>

namespace quarvel::platform {
namespace {

bool g_allocated = false;

} // namespace

bool allocateConsole() {
    if (!::AllocConsole()) {
        return win32::failWithSystemError(false);
    }
    if (std::freopen("CONOUT$", "w", stdout) == nullptr) {
        ::FreeConsole();
        setLastError(EIO);
        return false;
    }
    g_allocated = true;
    return true;
}

void releaseConsole() {
    if (g_allocated) {
        std::fflush(stdout);
        ::FreeConsole();
        g_allocated = false;
    }
}

} // namespace quarvel::platform
