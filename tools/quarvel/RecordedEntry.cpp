/*
 * Finds the record that a typed path means by listing its drive's store once and trying three
 * tests on that list, from the strictest to the loosest.
 */
#include "RecordedEntry.h"

#include "platform/AsciiText.h"
#include "platform/Drives.h"

#include <algorithm>
#include <functional>

namespace quarvel::cli {

std::optional<MarnIsolateFile> recordedEntry(const std::string& libraryPath) {
    if (libraryPath.empty()) {
        return std::nullopt;
    }
    const auto files = Quarvel::getIsolateFiles(libraryPath.substr(0, 1));
    const auto sameText = [&](const MarnIsolateFile& file) {
        return file.path.size() == libraryPath.size() && !file.path.empty() &&
               platform::asciiUpper(file.path[0]) == platform::asciiUpper(libraryPath[0]) &&
               file.path.compare(1, std::string::npos, libraryPath, 1) == 0;
    };
    const auto native = platform::toNativePath(libraryPath);
    const auto sameFile = [&](const MarnIsolateFile& file) {
        // Without a native path for the typed text this test matches nothing; an entry that has
        // none itself never equals one.
        return native && platform::toNativePath(file.path) == *native;
    };
    // Each test runs over the whole list before the next begins, so a closer match wins wherever
    // it stands: with c:\x listed before C:\x, asking for C:\x still returns the second.
    for (const auto& matches : {std::function<bool(const MarnIsolateFile&)>(
                                    [&](const MarnIsolateFile& file) { return file.path == libraryPath; }),
                                std::function<bool(const MarnIsolateFile&)>(sameText),
                                std::function<bool(const MarnIsolateFile&)>(sameFile)}) {
        if (const auto found = std::ranges::find_if(files, matches); found != files.end()) {
            return *found;
        }
    }
    return std::nullopt;
}

} // namespace quarvel::cli
