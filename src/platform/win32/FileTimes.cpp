#include "platform/FileTimes.h"

#include "platform/Drives.h"
#include "platform/LastError.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <string>
#include <windows.h>

namespace quarvel::platform {

std::optional<std::int64_t> fileCreationFileTime(std::string_view path) {
    const auto native = win32::systemPath(path);
    if (!native) {
        return fail(native.error().code, std::nullopt);
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExA(native->c_str(), GetFileExInfoStandard, &data)) {
        return win32::failWithSystemError(std::optional<std::int64_t>());
    }
    return win32::ticksOf(data.ftCreationTime);
}

} // namespace quarvel::platform
