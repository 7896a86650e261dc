// A FindFirstFileA search run to its end, closed on every path:
//   forEachFound("C:\\logs\\*.txt", [&](const WIN32_FIND_DATAA& found) { ... });
// Entries come in the order the system gives them, "." and ".." included.
#pragma once

#include "platform/Result.h"
#include "platform/win32/WindowsError.h"

#include <memory>
#include <string>
#include <windows.h>

namespace quarvel::platform::win32 {

struct SearchCloser {
    void operator()(HANDLE search) const noexcept { ::FindClose(search); }
};

// An error when the search cannot start (ENOENT when nothing matched) or fails on the way; `each`
// has then seen what was found before.
template <class Each> Result<void> forEachFound(const std::string& spec, Each&& each) {
    WIN32_FIND_DATAA found{};
    const HANDLE handle = ::FindFirstFileA(spec.c_str(), &found);
    if (handle == INVALID_HANDLE_VALUE) {
        return systemFailure("FindFirstFileA", spec);
    }
    const std::unique_ptr<void, SearchCloser> search(handle);
    do {
        each(static_cast<const WIN32_FIND_DATAA&>(found));
    } while (::FindNextFileA(handle, &found));
    const DWORD error = ::GetLastError();
    if (error != ERROR_NO_MORE_FILES) {
        return failure(errnoOf(error), "FindNextFileA", spec);
    }
    return {};
}

} // namespace quarvel::platform::win32
