// The whole boundary of the library: one class of static operations.
//
//   Quarvel::init();
//   Quarvel::scanFolder("C:\\Users\\me\\Downloads",
//       [](int code, std::string text, std::string path, long index, long total) { ... });
//
// Results arrive on the library's worker threads. Paths are narrow texts in drive form
// (C:\dir\file) or native paths.
#pragma once

#include "quarvel/QuarvelExport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// status code, text, path
using ScanCallback = std::function<void(int, std::string, std::string)>;
// status code, text, path, index from 1, total
using FolderScanCallback = std::function<void(int, std::string, std::string, long, long)>;

// One quarantined file of a drive's store.
struct MarnIsolateFile {
    // Creation time of the stored copy in ms since 1970-01-01 UTC, whole seconds; 0 unknown.
    std::int64_t isolateTime = 0;
    std::int64_t fileSize = 0; // bytes; 0 unknown
    std::string path;          // where the file came from, as given to isolateFile
    std::string info;          // the text given to isolateFile with it
};

class QUARVEL_EXPORT Quarvel {
public:
    // Sets up the engine on the first call; every call loads and compiles the signature
    // databases when they are not loaded. True when they are loaded.
    static bool init();
    // Frees the compiled databases; scans still running finish their files first. False before
    // any init.
    static bool uninit();

    // Both return at once. scanFile reports once; scanFolder once per file under the folder
    // (index from 1 to total), or once with (0, "", folder, 0, 0) when there is nothing to scan.
    // Code 1: virus found, text the signature name; 0 clean; -1 databases not loaded; -2 stopped;
    // others: the file could not be scanned. A callback that throws ends its own scan.
    static void scanFile(const std::string& path, const ScanCallback& callback);
    static void scanFolder(const std::string& folder, const FolderScanCallback& callback);
    // Ends the folder scans that are scanning, before their next file (code -2 for that file).
    static void stopScanFolder();

    // The engine library's text for a status code; static text, never freed by the caller.
    static const char* getErrorMsg(int code);

    // Quarantine; no init needed. Paths in drive form (C:\dir\file), the drive's store being
    // C:\.KVXISOLateDrive. A store has one owner: it is used only when it is a real folder of the
    // process's effective user (EACCES for another owner's, ELOOP for a link, ENOTDIR for a file
    // there, which stays untouched). isolateFile stores a scrambled copy of the file with the text
    // info and, when deleteSource is set, deletes the file once the copy and its record are
    // written. Paths are walked folder by folder from the root, and a link on the way is followed
    // only when root or the running user owns it (ELOOP otherwise); a last part that is such a link
    // is read through and is not deleted. A path holding NUL is refused (EINVAL).
    static bool isolateFile(const std::string& path, const std::string& info, bool deleteSource);
    // Restores a quarantined file to its path, written exactly as it was given to isolateFile,
    // folders on the way created when missing.
    // Both return false with the reason in errno; when true, errno is 0 or why deleteSource could
    // not delete the file (isolateFile), or why the record or the stored copy could not be removed
    // (unisolateFile): ENOENT nothing to quarantine or restore, EPERM a path inside a store or a
    // file the system does not let go, EISDIR a folder at the path, EIO an index file that cannot
    // be read, ENAMETOOLONG, ENOSPC, EACCES, ... from the system. Several processes may use one
    // store at once.
    static bool unisolateFile(const std::string& path);
    // The quarantined files of a drive, given by its letter ("C").
    static std::vector<MarnIsolateFile> getIsolateFiles(const std::string& drive);
};
