// A FindFirstFileW search run to its end, closed on every path:
//   forEachFound("C:\\logs\\*.txt", [&](const win32::FoundEntry& found) { ... });
// The pattern takes widePath's form, so a folder past MAX_PATH is searched too; names come back
// in the ANSI code page's characters. Entries come in the order the system gives them, "." and
// ".." included.
#pragma once

#include "platform/Result.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WindowsError.h"

#include <cstdint>
#include <memory>
#include <string>
#include <windows.h>

namespace quarvel::platform::win32 {

struct SearchCloser {
    void operator()(HANDLE search) const noexcept { ::FindClose(search); }
};

// One entry a search found.
struct FoundEntry {
    std::string name;
    DWORD attributes = 0;
    std::uint64_t size = 0;
    FILETIME creationTime{};
};

// An error when the search cannot start (ENOENT when nothing matched) or fails on the way, or a
// name has no form in the ANSI code page (EILSEQ); `each` has then seen what was found before.
template <class Each> Result<void> forEachFound(const std::string& spec, Each&& each) {
    const auto wide = widePath(spec);
    if (!wide) {
        return wide.error();
    }
    WIN32_FIND_DATAW found{};
    const HANDLE handle = ::FindFirstFileW(wide->c_str(), &found);
    if (handle == INVALID_HANDLE_VALUE) {
        return systemFailure("FindFirstFileW", spec);
    }
    const std::unique_ptr<void, SearchCloser> search(handle);
    do {
        auto name = narrowText(found.cFileName);
        if (!name) {
            return failure(EILSEQ, "FindNextFileW", spec);
        }
        const FoundEntry entry{std::move(*name), found.dwFileAttributes,
                               (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow,
                               found.ftCreationTime};
        each(entry);
    } while (::FindNextFileW(handle, &found));
    const DWORD error = ::GetLastError();
    if (error != ERROR_NO_MORE_FILES) {
        return failure(errnoOf(error), "FindNextFileW", spec);
    }
    return {};
}

} // namespace quarvel::platform::win32
