// Drive-form path texts (C:\dir\file) on a system without drives.
//
// The drive table comes from QUARVEL_DRIVES, "LETTER=DIR" entries separated by ';':
//   QUARVEL_DRIVES="C=/srv/c;D=/mnt/d"   C:\a\b.txt  -> /srv/c/a/b.txt
//                                        /srv/c/a    -> C:\a
// Z maps to / unless the table says otherwise, so every native path has a drive form. When the
// variable is unset, H also maps to the home folder (HOME, unless it is /). Malformed entries are
// skipped. The table is read on every call: tests may change the variable between cases.
// Names a drive-form text cannot hold as they are use the stand-ins of DriveFormNames.h.
#pragma once

#include "platform/NativePath.h"
#include "platform/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarvel::platform {

// A letter and ':' at the start.
bool isDriveForm(std::string_view text);

// The native root folder of a drive letter (case folded), or nothing when the drive does
// not exist.
std::optional<std::string> driveRoot(char letter);

// The native path a path text names. Drive form goes through the drive table; a network
// name (\\server\share) and a drive missing from the table fail with ENOENT, and a text holding
// NUL with EINVAL, which the system would read only up to it; any other text is a native path and
// comes back unchanged.
Result<std::string> toNativePath(std::string_view text);

// A path text and the root of its drive in the native form, from one reading of the drive table,
// for an operation that walks to both (a quarantined file and its drive's store):
//   C:\a\b -> path /srv/c/a/b, root /srv/c
// `path` is what toNativePath gives; `root` fails with ENOENT for a text on no drive.
struct DrivePath {
    NativePath path;
    NativePath root;
};
DrivePath toNativeDrivePath(std::string_view text);

// The drive form of a native absolute path, through the drive whose root is its longest
// prefix at a component boundary: /srv/c/a/b -> C:\a\b, /srv/c -> C:\. Nothing for a relative
// path or when no drive matches.
std::optional<std::string> toDriveForm(std::string_view nativePath);

// Whether a character separates the parts of a native path: '/' here, '\' or '/' on Windows.
bool isNativeSeparator(char c);

// Joins a folder text and an entry name as folder walks do: '\' for drive-form texts, '/'
// for native ones, nothing when the folder already ends in a separator.
//   C:\a + x -> C:\a\x     C:\ + x -> C:\x     /tmp + x -> /tmp/x
std::string joinPath(std::string_view folder, std::string_view name);

// The entries of a QUARVEL_DRIVES value that are not LETTER=DIR with an absolute DIR, as
// written (blank entries are allowed): "C=/x;garbage;H=~" -> {"garbage", "H=~"}.
std::vector<std::string> malformedDriveEntries(std::string_view value);

} // namespace quarvel::platform
