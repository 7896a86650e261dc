// Version texts from the version resource of module files.
#include "platform/ModuleVersion.h"

#include "platform/Drives.h"
#include "platform/Module.h"
#include "platform/win32/SystemPath.h"

#include <cstdio>
#include <string>
#include <vector>
#include <windows.h>

namespace quarvel::platform {

std::string fileVersionText(std::string_view path) {
    const auto native = win32::systemPath(path);
    if (!native) {
        return {};
    }
    const std::string& file = *native;
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeA(file.c_str(), &ignored);
    if (size == 0) {
        return {};
    }
    // The pointers that VerQueryValueA gives below lead into this block, so it must outlive their
    // use.
    std::vector<char> data(size);
    if (!::GetFileVersionInfoA(file.c_str(), 0, size, data.data())) {
        return {};
    }
    // The FileVersion string of the resource's first language and code page.
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translations = nullptr;
    UINT length = 0;
    // The length is in bytes here; at least one whole pair must be there before the first is read.
    if (!::VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                          &length) ||
        length < sizeof(Translation)) {
        return {};
    }
    char key[64];
    // Each number takes four hex digits, padded with zeros: language 0x0409 with code page 1200
    // (0x04b0) gives \StringFileInfo\040904b0\FileVersion, well within the 64 bytes.
    std::snprintf(key, sizeof key, "\\StringFileInfo\\%04x%04x\\FileVersion", translations[0].language,
                  translations[0].codePage);
    char* text = nullptr;
    if (!::VerQueryValueA(data.data(), key, reinterpret_cast<void**>(&text), &length) || length == 0) {
        return {};
    }
    std::string version(text, length);
    // The length counts the terminating null, and the value may be padded with more; left in, they
    // would become part of the string and spoil comparisons.
    while (!version.empty() && version.back() == '\0') {
        version.pop_back();
    }
    return version;
}

std::string moduleVersionText(int module) {
    const std::string file = moduleNativeFileName(module);
    // A module number that is not known, or a failed lookup, gives an empty file name and so an
    // empty version.
    return file.empty() ? std::string() : fileVersionText(file);
}

} // namespace quarvel::platform
