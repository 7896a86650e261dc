// Directories through the system's own calls; wildcard search is FindFirstFileA's.
#include "platform/Directory.h"

#include "platform/Drives.h"
#include "platform/LastError.h"
#include "platform/win32/FolderSearch.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <string>
#include <windows.h>

namespace quarvel::platform {
namespace {

// A path that systemPath turns down gives the same value as a missing entry, so callers test for
// one failure only.
DWORD attributesOf(std::string_view path) {
    const auto native = win32::systemPath(path);
    return !native ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesA(native->c_str());
}

bool fail(int error) {
    setLastError(error);
    return false;
}

} // namespace

bool isDirectory(std::string_view path) {
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Folders count as well as files. Any failed query reads as absent, even when the cause is denied
// access.
bool pathExists(std::string_view path) {
    return attributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

// Makes the last folder of the path only: a missing parent fails, and so does an entry that
// already exists.
bool createDirectory(std::string_view path) {
    const auto native = win32::systemPath(path);
    if (!native) {
        return false;
    }
    return ::CreateDirectoryA(native->c_str(), nullptr) != 0 || win32::failWithSystemError(false);
}

bool removeFile(std::string_view path) {
    const auto native = win32::systemPath(path);
    if (!native) {
        return false;
    }
    // Asked first so that a folder fails with EISDIR; DeleteFileA would refuse it too, but as
    // access denied.
    if (isDirectory(*native)) {
        return fail(EISDIR);
    }
    return ::DeleteFileA(native->c_str()) != 0 || win32::failWithSystemError(false);
}

// Matches are appended, so entries already in the vector stay. A spec with an embedded NUL or a
// network name fails in toNativePath before any search starts.
bool findEntries(std::string_view spec, std::vector<DirectoryEntry>& entries) {
    const auto native = toNativePath(spec);
    if (!native) {
        return false;
    }
    // "." and ".." come as the search gives them: a folder's own entries, so "*" finds something
    // in an empty folder. ENOENT when nothing matched.
    return win32::forEachFound(*native, [&](const WIN32_FIND_DATAA& found) {
        // The name is the bare entry name, without the folder part of the spec.
        entries.push_back({found.cFileName, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    });
}

} // namespace quarvel::platform
