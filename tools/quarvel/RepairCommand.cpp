// quarvel repair [--json] DRIVE: rebuilds the quarantine index of a drive from the records that
// its stored copies carry.
#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ExitStatus.h"
#include "JsonText.h"
#include "OpenReasons.h"
#include "QuarantinePaths.h"
#include "StoreRefusal.h"
#include "StoreWait.h"
#include "quarvel/Quarvel.h"

#include <cerrno>

namespace quarvel::cli {
namespace {

constexpr Option kJson{"--json", "",
                       "one JSON object: repaired (drive, entries_back, damaged_index,\n"
                       "without_record) or error (drive, code, text)"};
constexpr Option kOptions[] = {kJson};

constexpr std::string_view kDescription =
    "Every stored copy carries its own record: the path it came from, its text, its time and size.\n"
    "repair rebuilds the quarantine index of DRIVE from those records: an index that cannot be\n"
    "read is kept aside under a name that says so (KVXISOLateFiles-damaged-TIME.desc, in the\n"
    "quarantine folder) and a new one is written; a readable index keeps its entries and gets\n"
    "back those it lacks. Stored copies without a record (an older version's, or of a file system\n"
    "without extended attributes, such as FAT) are named and kept, never deleted: restore and purge\n"
    "still take them by their path. DRIVE is a letter (C, C:, C:\\) or a native folder on the drive.\n";

constexpr std::string_view kNotes =
    "Exit status: 0 repaired (or no quarantine on DRIVE), 2 for bad usage, a quarantine that cannot\n"
    "be repaired, or one whose folder is refused (another user's, a link, a file).\n";

// Where no drive maps the text, nativeOf gives it back unchanged and it appears twice, as in C:\x
// (C:\x).
std::string shown(const std::string& pathText) {
    return pathText + " (" + nativeOf(pathText) + ")";
}

std::string entriesText(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

// With --json the error is a JSON line that carries the number as well; otherwise only the text is
// shown, on standard error.
void reportError(const std::string& letter, int error, const std::string& text, bool json) {
    if (json) {
        printJsonLine(Json{{"type", "error"}, {"drive", letter}, {"code", error}, {"text", text}});
    } else {
        Console::instance().err("quarvel repair: drive " + letter + ": " + text);
    }
}

void reportRepaired(const std::string& letter, const MarnRepairResult& result, bool json) {
    if (json) {
        Json object{{"type", "repaired"}, {"drive", letter}, {"entries_back", result.entriesBack}};
        // The key is left out when no damaged index was kept aside, so a reader has to test for it
        // rather than expect an empty text.
        if (!result.damagedIndex.empty()) {
            putText(object, "damaged_index", result.damagedIndex);
        }
        // Starts as an array, so that without_record is present as [] when every copy has its
        // record, not null or missing.
        Json without = Json::array();
        for (const std::string& copy : result.withoutRecord) {
            Json one;
            putText(one, "path", copy);
            putText(one, "native_path", nativeOf(copy));
            without.push_back(one);
        }
        object["without_record"] = without;
        printJsonLine(object);
        return;
    }
    // The plain form prints one summary line, then the copies without a record, indented, only if
    // there are some.
    Console& console = Console::instance();
    std::string line = "drive " + letter + ": repaired; " + entriesText(result.entriesBack) +
                       " came back from the stored copies' records";
    if (!result.damagedIndex.empty()) {
        line += "; the damaged index is kept as " + shown(result.damagedIndex);
    }
    console.out(line);
    if (!result.withoutRecord.empty()) {
        const std::size_t count = result.withoutRecord.size();
        console.out(std::to_string(count) + (count == 1 ? " stored copy has" : " stored copies have") +
                    " no record and no entry; kept, not listed (restore or purge take them by their path):");
        for (const std::string& copy : result.withoutRecord) {
            console.out("  " + shown(copy));
        }
    }
}

// The order matters: the operand is resolved to a drive, a refused store ends the command, and
// only then does it wait for the store and repair it. Every way out that leaves a quarantine
// unrepaired gives kExitError; a drive without a quarantine counts as clean.
int runRepair(const Arguments& args) {
    const bool json = args.has(kJson);
    const auto drives = drivesToActOn(args.operands(), "repair");
    // drivesToActOn has already said what is wrong on standard error, in plain text even with
    // --json, so nothing is added here.
    if (!drives) {
        return kExitError;
    }
    // The letter is in upper case whatever was typed, so "c:" is reported as drive C.
    const char drive = drives->front();
    const std::string letter(1, drive);
    // Checked before waitForStore, so a refused store is neither waited for nor handed to the
    // library. EACCES is chosen here as the code to report; it does not come from a failed call.
    if (const auto refused = storeRefusal(drive)) {
        reportError(letter, EACCES, "not repaired: " + *refused, json);
        return kExitError;
    }
    waitForStore(drive, "repair");
    const MarnRepairResult result = Quarvel::repairIsolateFiles(letter);
    if (result.repaired) {
        reportRepaired(letter, result, json);
        return kExitClean;
    }
    // No quarantine on the drive is a success with nothing to do. The JSON has the shape of a
    // repair that brought back 0 entries, so a script needs no special case; the plain text goes
    // to standard error and leaves standard output empty.
    if (result.error == ENOENT) {
        if (json) {
            printJsonLine(Json{{"type", "repaired"},
                               {"drive", letter},
                               {"entries_back", 0},
                               {"without_record", Json::array()}});
        } else {
            Console::instance().err("quarvel repair: drive " + letter +
                                    ": no quarantine here; nothing to repair");
        }
        return kExitClean;
    }
    // The other failures name the store in both forms, with the reason taken from the error in the
    // result rather than from errno.
    const std::string store = storeInUse(letter.at(0));
    reportError(letter, result.error,
                "the quarantine " + shown(store) + " is not repaired: " + openFailureReason(result.error) +
                    "; no stored copy was touched",
                json);
    return kExitError;
}

// Exactly one operand is asked for because runRepair takes the front of the list from
// drivesToActOn: with none, that would be the first mapped drive, not one the user chose, and the
// list could be empty.
const CommandRegistration kRepair{
    {.name = "repair",
     .summary = "Rebuild the quarantine index of a drive from its copies' records",
     .options = kOptions,
     .operand = "DRIVE",
     .minOperands = 1,
     .maxOperands = 1,
     .description = kDescription,
     .notes = kNotes,
     .usesDrives = true,
     .run = &runRepair}};

} // namespace
} // namespace quarvel::cli
