#include "platform/FileTimes.h"

#include "platform/Drives.h"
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
    if (!::GetFileAttributesExA(native->c_str(), GetFileExInfoStandard, &data)) {
        return win32::systemFailure("GetFileAttributesExA", path);
    }
    return win32::ticksOf(data.ftCreationTime);
}

} // namespace quarvel::platform
