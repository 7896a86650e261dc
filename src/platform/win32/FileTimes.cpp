#include "platform/FileTimes.h"

#include "platform/Drives.h"
#include "platform/win32/PathCalls.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <string>
#include <windows.h>

namespace quarvel::platform {

Result<std::int64_t> fileCreationFileTime(std::string_view path) {
    auto native = win32::systemPath(path);
    if (!native) {
        return std::move(native).error();
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!win32::getFileAttributesEx(*native, data)) {
        return win32::systemFailure("GetFileAttributesExW", path);
    }
    return win32::ticksOf(data.ftCreationTime);
}

} // namespace quarvel::platform
