// A folder opened already stands, on this side, for the path it was reached by (its handle keeps
// it from being renamed or removed meanwhile): an entry of it is named by that path and the
// entry's name.
#pragma once

#include "platform/ConfinedFolder.h"
#include "platform/Drives.h"
#include "platform/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <windows.h>

namespace quarvel::platform::win32 {

inline std::string inFolder(const ConfinedFolder& folder, std::string_view name) {
    std::string path = folder.resolvedPath();
    if (!path.empty() && path.back() != '\\' && path.back() != '/') {
        path.push_back('\\');
    }
    return path.append(name);
}

// Whether an entry just opened by its path in a folder held open (inFolder) was opened in that
// very folder: ENOENT when the folder's path names another folder now, a folder above it having
// been renamed and another put at its place (NTFS refuses that while the folder is held; Wine
// does not).
Result<void> checkEntryOf(HANDLE entry, const ConfinedFolder& folder, std::string_view path);

// What resolvedPath gives for a path the system gave already (a folder opened, which may be named
// by a long form that no path text may use): the path with every link on it resolved.
Result<std::string> resolvedNativePath(const std::string& path);

// A name that is one entry of a folder: not empty, no separator, no NUL, not "." or "..", and not
// a device's name (which names no entry: toNativePath refuses it).
inline bool isEntryName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("\\/\0", 3)) == std::string_view::npos && toNativePath(name);
}

} // namespace quarvel::platform::win32
