// A console of the process's own, with standard output pointed at it.
#include "platform/Console.h"

#include "platform/win32/WindowsError.h"

#include <cstdio>
#include <windows.h>

namespace quarvel::platform {
namespace {

bool g_allocated = false;

} // namespace

Result<void> allocateConsole() {
    if (!::AllocConsole()) {
        return win32::systemFailure("AllocConsole");
    }
    if (std::freopen("CONOUT$", "w", stdout) == nullptr) {
        ::FreeConsole();
        return failure(EIO, "freopen", "CONOUT$");
    }
    g_allocated = true;
    return {};
}

void releaseConsole() {
    if (g_allocated) {
        std::fflush(stdout);
        ::FreeConsole();
        g_allocated = false;
    }
}

} // namespace quarvel::platform
