// The identity of a file or folder held open.
#pragma once

#include "platform/FileIdentity.h"
#include "platform/Result.h"

#include <string_view>
#include <windows.h>

namespace quarvel::platform::win32 {

// Its volume and file index; path names it in an error.
Result<FileIdentity> identityOf(HANDLE handle, std::string_view path);

} // namespace quarvel::platform::win32
