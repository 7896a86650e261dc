// quarvel purge [--dry-run] [--json] PATH..., purge --older-than DAYS [FOLDER], purge --all FOLDER:
// deletes quarantined files for good, their stored copies and their records. FOLDER is a drive
// (its letter or its root folder) or any folder, which confines the purge to the files recorded
// under it.
#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ExitStatus.h"
#include "JsonText.h"
#include "LocalTimeText.h"
#include "QuarantinePaths.h"
#include "QuarantinedCopy.h"
#include "RecordedEntry.h"
#include "StoreRefusal.h"
#include "StoreReport.h"
#include "StoreWait.h"
#include "VisibleText.h"
#include "platform/AsciiText.h"
#include "platform/Drives.h"
#include "platform/FileStatus.h"
#include "quarvel/Quarvel.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

namespace quarvel::cli {
namespace {

constexpr Option kAll{"--all", "", "purge every quarantined file recorded under FOLDER"};
constexpr Option kOlderThan{"--older-than", "DAYS",
                            "purge the files quarantined more than DAYS days ago, under FOLDER or\non "
                            "every drive"};
constexpr Option kDryRun{"--dry-run", "", "list what would be purged, and purge nothing"};
constexpr Option kJson{
    "--json", "",
    "one JSON object per line per file: purged or would_purge (drive, time, size,\npath, native_path, "
    "info), not_purged (path, problem, code), error (drive, code,\ntext) for a quarantine that "
    "cannot be read"};
constexpr Option kOptions[] = {kAll, kOlderThan, kDryRun, kJson};

constexpr std::string_view kDescription =
    "Deletes the stored copies and the records of quarantined files, without asking: they cannot be\n"
    "restored afterwards (--dry-run shows which would go). PATH is as for restore: as quarvel list\n"
    "shows it, in drive form, or the same file as a native path. FOLDER is a drive (a letter: C,\n"
    "c:, C:\\; or its root folder), which means every file of the drive, or any other folder\n"
    "(native or in drive form, there or not), which means the files recorded under it: ~/pa/drop\n"
    "takes ~/pa/drop/a and ~/pa/drop/x/b, not ~/pa/dropbox/c. A copy whose quarantine time is\n"
    "unknown is not taken by --older-than. A quarantine that cannot be read (its index or its\n"
    "folder) or is not yours is named as quarvel list names it, and nothing of it is purged.\n";

constexpr std::string_view kNotes =
    "Exit status: 0 everything asked for purged (or nothing to purge), 2 otherwise: bad usage, a\n"
    "file not purged, a copy left for the next listing to remove, a quarantine that cannot be\n"
    "read, or a FOLDER whose quarantine is refused.\n";

constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;

// The first letter is lowered because the text follows a colon inside a line, as in "not purged:
// permission denied".
std::string systemText(int error) {
    std::string text = std::strerror(error);
    if (!text.empty()) {
        text[0] = platform::asciiLower(text[0]);
    }
    return text;
}

struct Purger {
    bool json = false;
    bool dryRun = false;
    int status = kExitClean;
    std::size_t purged = 0;

    // Purges one recorded file; `shown` is what the lines call it.
    void purge(const std::string& recorded, const std::string& shown,
               const std::optional<MarnIsolateFile>& file) {
        if (dryRun) {
            ++purged;
            report(recorded, shown, file, "would_purge", "would be purged");
            return;
        }
        errno = 0;
        const bool done = Quarvel::purgeFile(recorded);
        const int error = errno;
        if (done) {
            ++purged;
            if (error == 0) {
                report(recorded, shown, file, "purged", "purged");
            } else {
                // The record is gone: nothing restores the file now, and the listing that next
                // finds its copy without a record deletes it.
                status = kExitError;
                report(recorded, shown, file, "purged",
                       "purged; its copy is removed at the next listing (" + systemText(error) + ")", error);
            }
            return;
        }
        notPurged(shown, error);
    }

    void notPurged(const std::string& shown, int error) {
        const std::string problem = error == ENOENT ? "nothing is quarantined under " + shown +
                                                          " (see quarvel list)" + unquotedPathHint(shown)
                                                    : "not purged: " + systemText(error);
        status = kExitError;
        if (json) {
            Json object{{"type", "not_purged"}};
            putText(object, "path", shown);
            object["problem"] = problem;
            object["code"] = error;
            printJsonLine(object);
        } else {
            Console::instance().err(visible("quarvel purge: " + shown + ": " + problem));
        }
    }

    // One line for a file that goes (or would go); a copy left behind adds its reason.
    void report(const std::string& recorded, const std::string& shown,
                const std::optional<MarnIsolateFile>& file, const char* type, const std::string& done,
                int copyLeftError = 0) const {
        if (!json) {
            const std::string what =
                file ? describe(QuarantinedCopy{file->isolateTime, file->info, true}) : "quarantined";
            Console::instance().out(visible(shown + ": " + done) + " (" + what + ")");
            return;
        }
        Json object{{"type", type}, {"drive", recorded.substr(0, 1)}};
        if (file) {
            object["time"] = file->isolateTime;
            object["time_text"] = localTimeTextWithZone(file->isolateTime);
            object["size"] = file->fileSize;
        }
        putText(object, "path", recorded);
        putText(object, "native_path", listedPath(recorded));
        if (file) {
            putText(object, "info", file->info);
        }
        if (copyLeftError != 0) {
            object["copy_left"] = true;
            object["problem"] = "its copy is removed at the next listing: " + systemText(copyLeftError);
            object["code"] = copyLeftError;
        }
        printJsonLine(object);
    }
};

// DAYS as a whole number of days, 0 or more.
std::optional<std::uint64_t> daysOf(const std::string& text) {
    std::uint64_t days = 0;
    // from_chars takes no sign and no leading blank, and the whole text must be used up: "30"
    // gives 30, while "-1", " 7" and "7d" give nothing. A number too large for 64 bits is refused
    // through error, not wrapped.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), days);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return days;
}

int purgePaths(const Arguments& args, Purger& purger) {
    for (const std::string& typed : args.operands()) {
        const auto path = libraryPath(typed);
        if (!path) {
            Console::instance().err("quarvel purge: " + typed + ": not on any drive (see QUARVEL_DRIVES)");
            purger.status = kExitError;
            continue;
        }
        // The text it was recorded under: as typed, or another spelling of the same file.
        const auto entry = recordedEntry(*path);
        if (purger.dryRun && !entry) {
            purger.notPurged(typed, ENOENT);
            continue;
        }
        purger.purge(entry ? entry->path : *path, typed, entry);
    }
    return purger.status;
}

// What --all and --older-than act on: a drive, or the files recorded under one of its folders.
struct Scope {
    char drive = 0;
    std::optional<std::filesystem::path> folder; // native, lexically normal; nothing: the whole drive
};

// A native path lexically normal and without a trailing separator, for comparing parts.
std::filesystem::path normalOf(const std::string& native) {
    auto path = std::filesystem::path(native).lexically_normal();
    if (!path.has_filename() && path.has_relative_path()) {
        path = path.parent_path();
    }
    return path;
}

// FOLDER as typed: a drive letter form or a drive's root names the drive; any other folder (or a
// path where none stands now) confines the purge to it. Nothing, said, for what is no folder.
std::optional<Scope> scopeOf(const std::string& typed) {
    const bool letterForm =
        (typed.size() == 1 && platform::isDriveForm(typed + ":")) ||
        (platform::isDriveForm(typed) &&
         (typed.size() == 2 || (typed.size() == 3 && (typed[2] == '\\' || typed[2] == '/'))));
    if (letterForm) {
        const auto letter = typedDrive(typed);
        if (!letter || !platform::driveRoot(*letter)) {
            Console::instance().err("quarvel purge: '" + typed + "' is not a drive (see QUARVEL_DRIVES)");
            return std::nullopt;
        }
        return Scope{*letter, std::nullopt}; // C, c: or C:\ and nothing after it
    }
    const auto path = libraryPath(typed);
    const char drive = path ? (*path)[0] : 0;
    const auto root = path ? platform::driveRoot(drive) : std::nullopt;
    if (!root) {
        Console::instance().err("quarvel purge: '" + typed + "' is not on any drive (see QUARVEL_DRIVES)");
        return std::nullopt;
    }
    const std::string native = nativeOf(*path);
    const auto kind = platform::pathKind(platform::NativePath(native));
    if (kind && (*kind == platform::PathKind::regularFile || *kind == platform::PathKind::other)) {
        Console::instance().err("quarvel purge: '" + typed +
                                "' is a file, not a folder (quarvel purge PATH purges one file)");
        return std::nullopt;
    }
    auto folder = normalOf(native);
    if (folder == normalOf(*root)) {
        return Scope{drive, std::nullopt};
    }
    return Scope{drive, std::move(folder)};
}

// Whether a recorded path lies under the scope's folder: compared part by part on the native
// path (the listing's), so that ~/pa/drop holds ~/pa/drop/x and not ~/pa/dropbox.
bool inScope(const Scope& scope, const std::string& recorded) {
    if (!scope.folder) {
        return true;
    }
    const auto native = platform::isDriveForm(recorded) ? platform::toNativePath(recorded)
                                                        : platform::Result<std::string>(recorded);
    if (!native) {
        return false; // no drive maps it now: no folder typed here holds it
    }
    const auto path = normalOf(*native);
    const auto [folderEnd, pathEnd] =
        std::mismatch(scope.folder->begin(), scope.folder->end(), path.begin(), path.end());
    return folderEnd == scope.folder->end() && pathEnd != path.end();
}

int purgeDrives(const Arguments& args, Purger& purger) {
    const Command& self = *findCommand("purge");
    const auto olderThan = args.value(kOlderThan);
    if (args.has(kAll) == olderThan.has_value()) {
        usageError(self, "give PATH..., or one of --all FOLDER and --older-than DAYS");
        return kExitError;
    }
    if (args.operands().size() > 1 || (args.has(kAll) && args.operands().empty())) {
        usageError(self, args.has(kAll) ? "--all expects one FOLDER (a drive, or a folder on one)"
                                        : "--older-than takes at most one FOLDER");
        return kExitError;
    }
    std::optional<std::uint64_t> days;
    if (olderThan) {
        days = daysOf(*olderThan);
        if (!days) {
            usageError(self, "--older-than takes a whole number of days, not '" + *olderThan + "'");
            return kExitError;
        }
    }
    std::vector<Scope> scopes;
    if (args.operands().empty()) {
        for (const char drive : drivesToActOn({}, "purge").value_or(std::vector<char>{})) {
            scopes.push_back({drive, std::nullopt});
        }
    } else if (auto scope = scopeOf(args.operands().front())) {
        scopes.push_back(std::move(*scope));
    } else {
        return kExitError;
    }
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    const auto oldEnough = [&](const MarnIsolateFile& file) {
        if (!days) {
            return true;
        }
        if (file.isolateTime == 0 || *days > static_cast<std::uint64_t>(now / kDayMs)) {
            return false; // unknown time, or before 1970
        }
        return file.isolateTime < now - static_cast<std::int64_t>(*days) * kDayMs;
    };
    for (const Scope& scope : scopes) {
        if (const auto refused = storeRefusal(scope.drive)) {
            // Not this user's to read: named as a listing names it; asked for, it fails the command.
            reportStoreRefused("purge", scope.drive, *refused, purger.json);
            if (!args.operands().empty()) {
                purger.status = kExitError;
            }
            continue;
        }
        waitForStore(scope.drive, "purge");
        errno = 0;
        auto files = Quarvel::getIsolateFiles(std::string(1, scope.drive));
        if (const int error = errno; error != 0) {
            // What the store holds is not known whole: nothing of it is purged.
            reportUnreadableStore("purge", scope.drive, error, purger.json);
            purger.status = kExitError;
            continue;
        }
        std::ranges::sort(files, [](const MarnIsolateFile& a, const MarnIsolateFile& b) {
            return std::tie(a.isolateTime, a.path) < std::tie(b.isolateTime, b.path);
        });
        for (const auto& file : files) {
            if (oldEnough(file) && inScope(scope, file.path)) {
                purger.purge(file.path, listedPath(file.path), file);
            }
        }
    }
    if (purger.purged == 0 && purger.status == kExitClean && !purger.json) {
        Console::instance().err("quarvel purge: nothing to purge");
    }
    return purger.status;
}

int runPurge(const Arguments& args) {
    Purger purger;
    purger.json = args.has(kJson);
    purger.dryRun = args.has(kDryRun);
    if (!args.has(kAll) && !args.has(kOlderThan)) {
        if (args.operands().empty()) {
            usageError(*findCommand("purge"),
                       "expects at least one PATH, or --all FOLDER, or --older-than DAYS");
            return kExitError;
        }
        return purgePaths(args, purger);
    }
    return purgeDrives(args, purger);
}

// The usage errors above look this command up with findCommand("purge") and use the result
// untested, so the name here and those literals must stay the same.
const CommandRegistration kPurge{{.name = "purge",
                                  .summary = "Delete quarantined files for good",
                                  .options = kOptions,
                                  .operand = "PATH",
                                  .description = kDescription,
                                  .notes = kNotes,
                                  .usesDrives = true,
                                  .run = &runPurge}};

} // namespace
} // namespace quarvel::cli
