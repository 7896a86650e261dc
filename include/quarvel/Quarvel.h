// The whole boundary of the library: one class of static operations.
//
//   Quarvel::init();
//   Quarvel::scanFolder("C:\\Users\\me\\Downloads",
//       [](int code, std::string text, std::string path, long index, long total) { ... });
//
// Paths are narrow texts, in drive form (C:\dir\file; a drive letter stands for a folder of the
// drive table, QUARVEL_DRIVES, with Z for / and, while the variable is unset, H for the home
// folder) or native (/home/me/file). Scans report paths in the form they were given. The
// quarantine keys a file by the exact text of its path in drive form: a native absolute path is
// turned into that form through the drive table first, so /home/me/f and H:\f are one file there,
// while the drive form is taken byte for byte (c:\f and C:\f are two texts).
//
// The process: the first init pins every thread of the host process, the host's own included, to
// logical processor 3 (counting from 0), and the pin stays until the process ends; where the
// machine has fewer than four logical processors nothing changes. A host that needs its other
// threads elsewhere moves them back after that first init (sched_setaffinity, or
// SetThreadAffinityMask on Windows); threads it starts later inherit the pin otherwise.
//
// Threads: init and uninit must not run while another thread calls init, uninit, scanFile,
// scanFolder or watchFolder (the engine they share is not locked); the host calls init first.
// scanFile, scanFolder, stopScanFolder, watchFolder and stopWatchFolder may then be called from
// any thread, also at once. getErrorMsg may be called from any thread at any time. The quarantine
// operations may be called from any thread at any time, without init: they run one at a time in
// the process, on the caller's thread, and lock each store against other processes that use it.
//
// Exceptions that remain: scanFile, scanFolder and watchFolder raise boost::thread_resource_error when the
// system cannot start a thread; isolateFile and unisolateFile raise
// boost::filesystem::filesystem_error (a std::runtime_error) when a store folder, or a folder of the
// path being restored, cannot be created or queried (a store that cannot be locked gives false
// and errno). purgeFile, getIsolateFiles and repairIsolateFiles never raise; a callback that throws ends only
// its own scan.
#pragma once

#include "quarvel/QuarvelExport.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// status code, text, path
using ScanCallback = std::function<void(int, std::string, std::string)>;
// status code, text, path, index from 1, total
using FolderScanCallback = std::function<void(int, std::string, std::string, long, long)>;
// level (2 error, 4 warning, 16 a verbose note), text
using EngineMessageCallback = std::function<void(int, std::string)>;

// One quarantined file of a drive's store.
struct MarnIsolateFile {
    // Creation time of the stored copy in ms since 1970-01-01 UTC, whole seconds; 0 unknown.
    std::int64_t isolateTime = 0;
    std::int64_t fileSize = 0; // bytes; 0 unknown
    std::string path;          // where the file came from, in drive form (what restore and purge take)
    std::string info;          // the text given to isolateFile with it
};

// One file for isolateFiles, and what became of it.
struct MarnIsolateRequest {
    std::string path; // in drive form, as for isolateFile
    std::string info;
};
struct MarnIsolateResult {
    bool isolated = false; // what isolateFile would have returned
    int error = 0;         // the errno isolateFile would have left
};

// What repairIsolateFiles did to a drive's store.
struct MarnRepairResult {
    bool repaired = false;       // the index is whole again and names every copy that a record names
    std::size_t entriesBack = 0; // entries brought back from the copies' records
    // Stored copies that neither an entry nor a record of their own names (copies of an older
    // build, or of a file system without extended attributes), as path texts in the store: kept,
    // never deleted, not listed; restore and purge still find them by their path.
    std::vector<std::string> withoutRecord;
    std::string damagedIndex; // where the damaged index file was kept (a path text); empty when none
    int error = 0;            // errno when not repaired
};

class QUARVEL_EXPORT Quarvel {
public:
    // Sets up the library's log and the engine on the first call (and pins the process, see
    // above); every call loads and compiles the signature databases when they are not loaded.
    // True when they are loaded.
    static bool init();
    // Frees the compiled databases; scans still running finish their files first. False before
    // any init.
    static bool uninit();

    // Both return at once. scanFile reports once; scanFolder once per file under the folder
    // (index from 1 to total), or once with (0, "", folder, 0, 0) when there is nothing to scan.
    // Code 1: virus found, text the signature name; 0 clean; -1 databases not loaded; -2 stopped;
    // -3 left out by excludeFromFolderScans (below);
    // others: the file could not be scanned. Among them 24 (the engine library's CL_EMAXSIZE,
    // text getErrorMsg(24)): the file is larger than a size limit of the engine
    // (QUARVEL_MAX_FILESIZE, QUARVEL_MAX_SCANSIZE, read by init; else the engine library's own),
    // so it was not read; never reported as 0. Callbacks run on the library's threads, several at
    // once: guard what they share. Before any init neither does anything.
    static void scanFile(const std::string& path, const ScanCallback& callback);
    static void scanFolder(const std::string& folder, const FolderScanCallback& callback);
    // Ends the folder scans that are scanning, before their next file (code -2 for that file).
    static void stopScanFolder();

    // Watches a folder and every folder under it, also those made later, and scans each file
    // once it is closed after writing or once it is moved in (not while it is being written);
    // on Windows once no program has it open for writing any more. A file gone again before its
    // turn is not reported. When the system lost changes (its queue overflowed), and for a
    // folder made or moved in, the files under that folder are scanned as they stand.
    // Returns once the tree is watched: true, or false with errno and no callback at all: ENOENT,
    // ENOTDIR, EACCES for the folder, EPERM for a folder inside a store, EAGAIN before the
    // databases are loaded (init), ENOSPC when the user's limit of watched folders is reached
    // (on Linux fs.inotify.max_user_watches raises it), EMFILE when the user has too many
    // watches (fs.inotify.max_user_instances). Store folders under it are not watched.
    // The callback runs on the watch's own thread, one call after another, with the folder scan's
    // codes for each file (1 virus found, 0 clean, others the file could not be scanned) and the
    // file's path built from the folder text given; besides: -3 "excluded file" for a file that
    // excludeFromFolderScans (below) leaves out, as it stood when the watch started (a folder it
    // leaves out, below the one given, is not watched), and -5 for a folder under the watch that
    // cannot be watched (text "cannot watch: " and the reason, path that folder: the rest is still
    // watched). Each watch ends with one last callback, with the folder as the path: -2 "watch
    // stopped" after stopWatchFolder, -4 "watched folder is gone" when the folder was removed or
    // moved away, -4 "watch failed: " and the reason when the system's watch failed. A watch keeps
    // the databases it started with until it ends, uninit included. Raises like scanFolder.
    static bool watchFolder(const std::string& folder, const ScanCallback& callback);
    // Ends every watch, and returns once each has made its last callback (-2). Inside a watch's
    // callback it returns at once, and the watches end after that callback.
    static void stopWatchFolder();

    // What folder scans started after this call leave out: a folder (the one given included)
    // whose path matches one of folderPatterns is not walked, a file whose path matches one of
    // filePatterns is not read. The patterns are POSIX extended regular expressions (as grep -E
    // reads them), searched anywhere in the path text as the scan reports it ("/cache$", "\.iso$").
    // Each folder or file left out gets one callback of its own at its place in the walk, counted
    // in the total: (-3, "excluded folder" or "excluded file", its path, index, total). False,
    // with errno EINVAL and nothing changed, when a pattern is not a regular expression; two empty
    // lists leave nothing out. scanFile scans what it is given. May be called at any time, also
    // before init.
    static bool excludeFromFolderScans(const std::vector<std::string>& folderPatterns,
                                       const std::vector<std::string>& filePatterns);

    // Whether folder scans started after this call skip the files that an earlier folder scan
    // found clean and that have not changed since (off until turned on). Such a file is reported
    // as a scan reports a clean file, (0, the engine library's text for 0, ...), without being
    // read. The verdicts are kept in a file of the user's own, $XDG_CACHE_HOME/quarvel (else
    // ~/.cache/quarvel; %LOCALAPPDATA%\quarvel\cache on Windows), mode 0600: at most 262,144 files,
    // the longest unseen dropped first. A file is known by its device, inode, size, modification
    // and change time in ns, so any rewrite is seen; verdicts hold only for the engine library
    // version, databases (each file's name, size and times), scan options and limits they were
    // taken with, and a new database makes every file be scanned again. Only clean verdicts of
    // files read whole (within both size limits) and unchanged for 2 s before their scan are
    // kept. A cache file or folder that is not the user's is not used; a damaged one reads as
    // empty. May be called at any time, also before init.
    static void useVerdictCache(bool use);
    // Inside a folder scan's callback, on the thread that runs it: true when the result is the
    // clean verdict of an earlier scan, the file not read this time. False everywhere else.
    static bool isCachedResult();

    // The engine library's text for a status code; static text, never freed by the caller.
    static const char* getErrorMsg(int code);

    // The engine library's own messages (why a database did not load, a warning about a file it
    // read) never reach standard error: from the first init on, errors and warnings go to this
    // callback when the host sets one, and those outside a scan (a database that did not load)
    // to the library's log too ("libclamav: " and the text, control characters as \xNN), since
    // scanning writes nothing there. The callback gets the level and the engine library's text
    // without its "LibClamAV Error: " prefix and line end. It runs on the thread the message comes
    // from (init's while loading, a scan's worker), possibly several at once, and must not call
    // init or uninit.
    // May be called at any time, also before init; an empty function ends the calls.
    static void setEngineMessageCallback(const EngineMessageCallback& callback);

    // Quarantine; no init needed. The store of drive C is C:\.KVXISOLateDrive. A store has one
    // owner: it is used only when it is a real folder of the process's effective user. On a drive
    // several users write, C:\.KVXISOLateDrive is its maker's; every other user, root included,
    // uses a store of their own beside it, C:\.KVXISOLateDrive-UID (the effective uid; on Windows
    // the account's SID), so that whatever another user puts at the drive's store name stops
    // nobody and is left untouched. A user's files go to the drive's store where it is theirs, else
    // to their own; getIsolateFiles lists both of a user's, and unisolateFile and purgeFile take a
    // file from whichever holds it. At the user's own name anything else is refused (EACCES for
    // another owner's, ELOOP for a link, ENOTDIR for a file there, which stays untouched).
    // Each of isolateFile, every request of isolateFiles, unisolateFile, purgeFile and
    // repairIsolateFiles writes one line to the library's log (opening it when no init has): the
    // operation, the user, the path in drive form and native, the recorded text and the result.
    // Every stored copy carries its own record (its path, text, time and size, in an extended
    // attribute; an alternate data stream on Windows), so that a lost or damaged index loses no
    // file: the listing and repairIsolateFiles bring the entries back from the records. A file
    // system that keeps no such attribute stores the copy without one.
    // isolateFile stores a scrambled copy of the file with the text info and, when deleteSource is
    // set, deletes the file once the copy, its record and the index are written and the store
    // folder is flushed to the disk; a native path is recorded in its drive form. Paths are walked folder by
    // folder from the root, and a link on the way is followed only when root or the running user owns it
    // (ELOOP otherwise); a last part that is such a link is read through and is not deleted. A path holding
    // NUL is refused (EINVAL).
    // isolateFile and unisolateFile (below) return false with the reason in errno; when true,
    // errno is 0 or why deleteSource could not delete the file (isolateFile), or why the record
    // or the stored copy could not be removed
    // (unisolateFile): ENOENT nothing to quarantine or restore (for isolateFile also a file where
    // a folder of the path should be), EINVAL a path that no drive holds (relative, a network name,
    // empty; told before anything is walked, by every quarantine operation), EPERM a path inside a store or a
    // file the system does not let go, EISDIR a folder at the path, ENOTDIR (unisolateFile) a file where a
    // folder of the path to restore should be (the copy is kept), EBADMSG (isolateFile) an index file that
    // cannot be read (repairIsolateFiles rebuilds it), EIO (unisolateFile) an index file that cannot be read,
    // ENAMETOOLONG, ENOSPC, EACCES, ... from the system. A failed isolateFile leaves no store
    // folder it made (one that stays empty is removed).
    static bool isolateFile(const std::string& path, const std::string& info, bool deleteSource);
    // Restores a quarantined file to its path: the drive form exactly as it was recorded (as
    // getIsolateFiles lists it), or the same file's native absolute path; folders on the way are
    // created when missing. Its results are told above isolateFile.
    static bool unisolateFile(const std::string& path);
    // unisolateFile with the file put into another folder (drive form or native absolute; created
    // when missing, as a restore creates folders) under its own name, to look at it elsewhere: the
    // record and the stored copy go as after any restore, and a file of that name there is
    // replaced. EINVAL for a folder that no drive holds; otherwise as unisolateFile.
    static bool unisolateFileTo(const std::string& path, const std::string& folder);
    // isolateFile for several files of one drive at once (drive form or native paths), one result per file in
    // their order, each file judged as isolateFile judges it (a path it refuses fails alone, with
    // the same errno): the store is locked once, and each batch of copies costs one index save and one flush
    // (concurrent flushes of the copies, which the file system joins) before any source of it is
    // deleted. A file on another drive than the first accepted file's fails with EXDEV. Requests
    // that name one file (texts that differ only in the drive letter's case, '/' for '\', "." or
    // ".." parts, and the same file there: C:\in\f2, c:\in\f2, C:\in\sub\..\f2) make one copy and
    // one record, under the first one's path and the last one's info, and each gets its result.
    // Raises like isolateFile, before any file is copied.
    static std::vector<MarnIsolateResult> isolateFiles(const std::vector<MarnIsolateRequest>& files,
                                                       bool deleteSource);
    // Deletes a quarantined file for good: the copy's own record, its index entry, then the
    // copy. The path as unisolateFile takes it. True once the record and the entry are gone (the
    // file is no longer quarantined): errno is then 0, or why the copy itself could not be
    // removed, which the next listing then removes. False with the reason in errno when the file
    // is still quarantined: ENOENT nothing quarantined under the path, EINVAL no drive holds it,
    // or the system's reason (the store cannot be locked, the record cannot be removed, the index
    // cannot be written). A crash midway leaves the file quarantined, or a copy that nothing
    // names, which the next listing deletes.
    static bool purgeFile(const std::string& path);
    // The quarantined files of a drive, given by its letter ("C"). Listing tidies the store:
    // a copy the index has no entry for gets it back from its record (and the index is saved);
    // a copy without entry and record is deleted only when the index file was read whole; entries
    // without a copy are dropped. A missing index file deletes nothing and is rebuilt from the
    // records; one that cannot be read deletes and saves nothing, and the list holds the copies'
    // records. errno is 0 after a whole listing (none on a drive without a store included);
    // otherwise it says why the list is short or empty: EIO for an index that cannot be read,
    // EACCES, ELOOP, ENOTDIR for a store refused or a store folder that cannot be opened or read.
    static std::vector<MarnIsolateFile> getIsolateFiles(const std::string& drive);
    // Rebuilds a drive's index (the letter, "C") from the records of its copies: a damaged index
    // file is kept aside (KVXISOLateFiles-damaged-TIME.desc in the store) and a new one written
    // whole; a readable one keeps its entries and gets back those it lacks. Copies without entry
    // or record are kept and named. error: ENOENT no store, EACCES, ELOOP, ENOTDIR a store
    // refused, or the system's reason. Never raises.
    static MarnRepairResult repairIsolateFiles(const std::string& drive);
};
