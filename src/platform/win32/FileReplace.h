// Moving a finished file over its target while other programs may hold the target open: the
// rename that leaves those readers the old file (Windows 10 1607 and later), else a few brief
// retries of the ordinary one, for a reader that is about to close it.
#pragma once

#include "platform/Result.h"

#include <string>
#include <string_view>

namespace quarvel::platform::win32 {

// Moves `from` over `to` (wide paths, as widePath gives them); `target` names `to` in errors.
// EBUSY, naming the target, when it stays held open by another program; the system's reason for
// anything else.
Result<void> replaceFile(const std::wstring& from, const std::wstring& to, bool writeThrough,
                         std::string_view target);

} // namespace quarvel::platform::win32
