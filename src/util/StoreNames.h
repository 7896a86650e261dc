// The names a quarantine store has on disk, and the tests that tell a store's things apart. One
// home for them: the store itself, the folder walks that skip stores, and the command-line host
// use these.
//
//   store folder  C:\.KVXISOLateDrive            (the drive's store, for the user who made it)
//   a user's own  C:\.KVXISOLateDrive-<user id>  (for every other user of the drive: uid or SID)
//   stored file   C:\.KVXISOLateDrive\<md5Text(path)>.isofile
//   its list      C:\.KVXISOLateDrive\<md5Text(path)>.isoacl    (who may use the file it came from;
//                                                              Windows only)
//   index file    C:\.KVXISOLateDrive\KVXISOLateFiles.desc
//   kept copies   C:\.KVXISOLateDrive\KVXISOLateKept.desc        (copies kept without a record)
//   damaged index C:\.KVXISOLateDrive\KVXISOLateFiles-damaged-<time>.desc  (set aside by a repair)
// The last two end in ".desc", so that a listing takes neither for a stored copy.
#pragma once

#include <string>
#include <string_view>

namespace quarvel::util {

inline constexpr std::string_view kStoreFolderName = ".KVXISOLateDrive";
inline constexpr std::string_view kStoredFileExtension = ".isofile";
inline constexpr std::string_view kAccessListExtension = ".isoacl";
inline constexpr std::string_view kIndexFileName = "KVXISOLateFiles.desc";
inline constexpr std::string_view kKeptCopiesFileName = "KVXISOLateKept.desc";
// The name a repair gives a damaged index file: this, a time text, and ".desc".
inline constexpr std::string_view kDamagedIndexPrefix = "KVXISOLateFiles-damaged-";
inline constexpr std::string_view kDescExtension = ".desc";

// The store folder of a drive text ("C" gives C:\.KVXISOLateDrive), or of the store of that
// folder name there.
std::string storeFolder(std::string_view drive);
std::string storeFolder(std::string_view drive, std::string_view folderName);
// The folder name of a user's own store on a drive whose store another user has: 1000 gives
// .KVXISOLateDrive-1000.
std::string userStoreName(std::string_view userId);
// The index file of a drive text.
std::string indexFileName(std::string_view drive);
// The stored file of a path text, in the store of the path's drive:
// C:\t\a.txt -> C:\.KVXISOLateDrive\<md5Text("C:\t\a.txt")>.isofile.
std::string storedFileName(const std::string& path);

// The name of the file that keeps the access list of a stored copy's source beside it: the copy's
// name up to its first dot, and ".isoacl" (<md5>.isofile gives <md5>.isoacl).
std::string accessListName(std::string_view storedName);

// True when a native path, links already resolved, lies inside a store folder: one of its folders
// is named as stores are (/srv/c/.KVXISOLateDrive/x, /srv/c/.KVXISOLateDrive-1000/x, not
// /srv/c/notes.KVXISOLateDrive.old/x).
bool isInsideStore(std::string_view resolvedNative);

// True when a folder's path text holds the store folder's name anywhere: what folder scans skip.
bool mentionsStore(std::string_view pathText);

// True for an entry of a store that its listing takes for the index, not a stored file: the first
// ".desc" in its path text ends the text (x.desc, not x.desc.desc).
bool isIndexFile(std::string_view pathText);

// True for an entry of a store that keeps a copy's access list, not a stored file: the first
// ".isoacl" in its path text ends the text.
bool isAccessListFile(std::string_view pathText);

} // namespace quarvel::util
