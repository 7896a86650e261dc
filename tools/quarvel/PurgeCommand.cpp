// quarvel purge [--json] PATH..., purge --older-than DAYS [DRIVE], purge --all DRIVE: deletes
// quarantined files for good, their stored copies and their records.
#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ExitStatus.h"
#include "JsonText.h"
#include "LocalTimeText.h"
#include "QuarantinePaths.h"
#include "QuarantinedCopy.h"
#include "RecordedEntry.h"
#include "platform/AsciiText.h"
#include "platform/Drives.h"
#include "quarvel/Quarvel.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace quarvel::cli {
namespace {

constexpr Option kAll{"--all", "", "purge every quarantined file of DRIVE"};
constexpr Option kOlderThan{
    "--older-than", "DAYS",
    "purge the files quarantined more than DAYS days ago, of DRIVE or of\nevery drive"};
constexpr Option kJson{
    "--json", "",
    "one JSON object per line per file: purged (drive, time, size, path,\nnative_path, info) or "
    "not_purged (path, problem, code)"};
constexpr Option kOptions[] = {kAll, kOlderThan, kJson};

constexpr std::string_view kDescription =
    "Deletes the stored copies and the records of quarantined files, without asking: they cannot be\n"
    "restored afterwards. PATH is as for restore: as quarvel list shows it, in drive form, or the\n"
    "same file as a native path. DRIVE is a letter (C, c:, C:\\) or a native folder on the drive.\n"
    "A copy whose quarantine time is unknown is not taken by --older-than.\n";

constexpr std::string_view kNotes =
    "Exit status: 0 everything asked for purged (or nothing to purge), 2 otherwise.\n";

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

// The state of one run, which purgePaths and purgeDrives share: they choose the files, hand each
// to purge and return status at the end. A failure sets status to kExitError and nothing sets it
// back, so one failed file decides the exit status even when later ones are purged.
struct Purger {
    bool json = false;
    int status = kExitClean;
    std::size_t purged = 0;

    // Purges one recorded file; `shown` is what the lines call it.
    void purge(const std::string& recorded, const std::string& shown,
               const std::optional<MarnIsolateFile>& file) {
        // purgeFile gives its reason through errno, so an old value is cleared first, and the new
        // one is copied right after the failure, before building or printing text can change it.
        errno = 0;
        if (Quarvel::purgeFile(recorded)) {
            ++purged;
            report(recorded, shown, file);
            return;
        }
        const int error = errno;
        const std::string problem = error == ENOENT
                                        ? "nothing is quarantined under " + shown + " (see quarvel list)"
                                        : "not purged: " + systemText(error);
        status = kExitError;
        if (json) {
            Json object{{"type", "not_purged"}};
            putText(object, "path", shown);
            object["problem"] = problem;
            object["code"] = error;
            printJsonLine(object);
        } else {
            Console::instance().err("quarvel purge: " + shown + ": " + problem);
        }
    }

    // `file` is the record as read before the purge, the source of the time, size and text now
    // that the record is gone. Without one the line says just "quarantined", and the JSON object
    // has no time, time_text, size or info.
    void report(const std::string& recorded, const std::string& shown,
                const std::optional<MarnIsolateFile>& file) const {
        if (!json) {
            const std::string what =
                file ? describe(QuarantinedCopy{file->isolateTime, file->info, true}) : "quarantined";
            Console::instance().out(shown + ": purged (" + what + ")");
            return;
        }
        Json object{{"type", "purged"}, {"drive", recorded.substr(0, 1)}};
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

// A path that fails sets the status and the loop goes on, so the paths after it are still tried.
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
        // The library finds a copy by its recorded text, so the entry's path is used where there
        // is one. Without an entry purgeFile is still called, and its errno supplies the reason.
        // Messages on the terminal keep the user's spelling.
        purger.purge(entry ? entry->path : *path, typed, entry);
    }
    return purger.status;
}

int purgeDrives(const Arguments& args, Purger& purger) {
    const Command& self = *findCommand("purge");
    const auto olderThan = args.value(kOlderThan);
    // True when both options are given or neither is. runPurge comes here with at least one, so
    // this catches the two together.
    if (args.has(kAll) == olderThan.has_value()) {
        usageError(self, "give PATH..., or one of --all DRIVE and --older-than DAYS");
        return kExitError;
    }
    // drivesToActOn looks at the first operand alone, so extra ones are refused here rather than
    // passed over in silence. --all must have its DRIVE typed, because an empty list would mean
    // every mapped drive.
    if (args.operands().size() > 1 || (args.has(kAll) && args.operands().empty())) {
        usageError(self, args.has(kAll) ? "--all expects one DRIVE" : "--older-than takes at most one DRIVE");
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
    const auto drives = drivesToActOn(args.operands(), "purge");
    if (!drives) {
        return kExitError;
    }
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    const auto oldEnough = [&](const MarnIsolateFile& file) {
        if (!days) {
            return true;
        }
        // This must come before the product below: once DAYS is no more than now / kDayMs, the
        // product is at most now and cannot overflow. With now at 864,000,000 ms (10 days), DAYS
        // 11 takes nothing.
        if (file.isolateTime == 0 || *days > static_cast<std::uint64_t>(now / kDayMs)) {
            return false; // unknown time, or before 1970
        }
        // Strictly older: with now at 864,000,000 and DAYS 2 the limit is 691,200,000, and a copy
        // of exactly that time stays.
        return file.isolateTime < now - static_cast<std::int64_t>(*days) * kDayMs;
    };
    for (const char drive : *drives) {
        for (const auto& file : Quarvel::getIsolateFiles(std::string(1, drive))) {
            if (oldEnough(file)) {
                purger.purge(file.path, listedPath(file.path), file);
            }
        }
    }
    // Finding nothing is no error: the note leaves the status at kExitClean, and with --json the
    // output is simply empty.
    if (purger.purged == 0 && purger.status == kExitClean && !purger.json) {
        Console::instance().err("quarvel purge: nothing to purge");
    }
    return purger.status;
}

int runPurge(const Arguments& args) {
    Purger purger;
    purger.json = args.has(kJson);
    // The options decide what the operands mean: paths when neither is given, a drive otherwise.
    if (!args.has(kAll) && !args.has(kOlderThan)) {
        if (args.operands().empty()) {
            usageError(*findCommand("purge"),
                       "expects at least one PATH, or --all DRIVE, or --older-than DAYS");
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
