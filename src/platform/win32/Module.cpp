// Module file names from GetModuleFileNameA.
#include "platform/Module.h"

#include "platform/Drives.h"

#include <windows.h>

namespace quarvel::platform {
namespace {

// An address inside whatever module this code was linked into.
void moduleAnchor() {}

std::string fileNameOf(HMODULE module) {
    std::string name(MAX_PATH, '\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameA(module, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            return {};
        }
        // A name that fits gives its length without the null, a cut one gives the buffer's size,
        // so only a smaller length is a whole name. With 260 bytes, a name of 259 is returned at
        // once; one of 260 is asked for again with 520.
        if (length < name.size()) {
            name.resize(length);
            return name;
        }
        name.resize(name.size() * 2); // cut: try a larger buffer
    }
}

} // namespace

std::string moduleNativeFileName(int module) {
    if (module == kHostExecutable) {
        return fileNameOf(nullptr);
    }
    if (module == kThisLibrary) {
        HMODULE self = nullptr;
        // Looking up by an address finds the library itself rather than the executable that loaded
        // it. The reference count stays as it was, so no FreeLibrary is owed.
        if (!::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                      GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                  reinterpret_cast<LPCSTR>(&moduleAnchor), &self)) {
            return {};
        }
        return fileNameOf(self);
    }
    return {};
}

std::string moduleFileName(int module) {
    const std::string native = moduleNativeFileName(module);
    if (native.empty()) {
        return {};
    }
    // A name without a drive form is returned in its native form rather than lost.
    return toDriveForm(native).value_or(native);
}

} // namespace quarvel::platform
