// quarvel restore [--force] [--json] [--to DIR] PATH: puts a quarantined file back where it came from,
// or into DIR.
#include "ActionRecord.h"
#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ExitStatus.h"
#include "QuarantinePaths.h"
#include "QuarantineReasons.h"
#include "QuarantinedCopy.h"
#include "RecordedEntry.h"
#include "StoreRefusal.h"
#include "StoreWait.h"
#include "VisibleText.h"
#include "quarvel/Quarvel.h"

#include <cerrno>
#include <filesystem>
#include <optional>

namespace quarvel::cli {
namespace {

constexpr Option kForce{"--force", "",
                        "replace a file that stands at PATH now (without it the command refuses)"};
constexpr Option kJson{"--json", "",
                       "one JSON object: restored (path as recorded, native_path, typed_path; restored_to\n"
                       "with --to; reason and code when its record could not be removed), or\n"
                       "not_restored (path as typed, reason, code)"};
constexpr Option kTo{"--to", "DIR",
                     "put the file into DIR (created when missing) under its own name instead, to look\n"
                     "at it there; its record and stored copy go as after any restore, and --force\n"
                     "replaces a file of that name in DIR"};
constexpr Option kOptions[] = {kForce, kJson, kTo};

constexpr std::string_view kDescription =
    "PATH is the path the file had, as quarvel list shows it (native, or in drive form where no\n"
    "drive maps it now), in drive form (the letter in either case), or the same file as a native\n"
    "path. Missing folders are created. The lines name PATH as you typed it.\n";

constexpr std::string_view kNotes = "Exit status: 0 restored, 2 otherwise.\n";

// The one line of a run: text, or a JSON record.
struct RestoreReport {
    bool json = false;
    std::string typed;
    std::string restoredTo; // with --to: the file's native path there

    int failed(const std::string& reason, int code) const {
        if (json) {
            printJsonLine(failureRecord("not_restored", typed, reason, code));
        } else {
            Console::instance().err(visible("quarvel restore: " + typed + ": " + reason));
        }
        return kExitError;
    }

    // Restored; `problem` and `code` say why its record stays.
    int restored(const std::string& recorded, const std::string& problem = {}, int code = 0) const {
        if (!json) {
            const std::string done = restoredTo.empty() ? "restored" : "restored to " + restoredTo;
            Console::instance().out(visible(typed + ": " + (problem.empty() ? done : problem)));
        } else {
            Json object = actionRecord("restored", recorded);
            putText(object, "typed_path", typed);
            if (!restoredTo.empty()) {
                putText(object, "restored_to", restoredTo);
            }
            if (!problem.empty()) {
                object["reason"] = problem;
                object["code"] = code;
            }
            printJsonLine(object);
        }
        return problem.empty() ? kExitClean : kExitError;
    }
};

// What stands in the way of --to DIR: nothing when DIR is a folder or is not there yet (it is
// made), else what it is.
std::string restoreFolderProblem(const std::string& folder) {
    std::error_code error;
    const auto standing = std::filesystem::status(nativeOf(folder), error);
    if (std::filesystem::is_directory(standing) || !std::filesystem::exists(standing)) {
        return {};
    }
    return "not a folder: --to takes the folder to put the file into";
}

int runRestore(const Arguments& args) {
    RestoreReport report{.json = args.has(kJson), .typed = args.operands().front(), .restoredTo = {}};
    const std::string& typed = report.typed;
    auto path = libraryPath(typed);
    if (!path) {
        return report.failed("not on any drive (see QUARVEL_DRIVES)", EINVAL);
    }
    // --to DIR: the folder in the form the library takes; what the file is called there follows
    // once its recorded path is known.
    const auto toTyped = args.value(kTo);
    std::optional<std::string> into;
    if (toTyped) {
        into = libraryPath(*toTyped);
        if (!into) {
            return report.failed(visible(*toTyped) + ": not on any drive (see QUARVEL_DRIVES)", EINVAL);
        }
    }
    waitForStore((*path)[0], "restore");
    try {
        // What is quarantined decides first: after a restore nothing is, whatever stands there.
        // A copy recorded under another text of the same file (another letter case, the native
        // path a listing shows) is restored by the text it was recorded under.
        if (!quarantinedCopy(*path)) {
            const auto entry = recordedEntry(*path);
            if (!entry) {
                const auto refused = storeRefusal((*path)[0]);
                return refused ? report.failed("not restored: " + *refused, EACCES)
                               : report.failed(restoreFailure(*path, ENOENT, typed), ENOENT);
            }
            path = entry->path;
        }
        std::string target = nativeOf(*path);
        std::string shownTarget = typed;
        if (into) {
            const auto folder = restoreFolderProblem(*into);
            if (!folder.empty()) {
                return report.failed(visible(*toTyped) + ": " + folder, ENOTDIR);
            }
            target =
                (std::filesystem::path(nativeOf(*into)) / std::filesystem::path(target).filename()).string();
            shownTarget = target;
            report.restoredTo = target;
        }
        std::error_code error;
        const auto standing = std::filesystem::symlink_status(target, error);
        if (std::filesystem::is_directory(standing)) {
            return report.failed(into ? "a folder stands at " + target : restoreFailure(*path, EISDIR, typed),
                                 EISDIR);
        }
        if (!args.has(kForce) && std::filesystem::exists(standing)) {
            return report.failed("a file stands at " + shownTarget + "; --force replaces it", EEXIST);
        }
        errno = 0;
        if (!(into ? Quarvel::unisolateFileTo(*path, *into) : Quarvel::unisolateFile(*path))) {
            const int failure = errno;
            return report.failed(restoreFailure(*path, failure, typed), failure);
        }
        if (const int failure = errno; failure != 0) {
            return report.restored(*path, recordNotRemoved(failure), failure);
        }
    } catch (const std::exception& failure) {
        return report.failed(folderNotCreated(*path, failure), codeOf(failure));
    }
    return report.restored(*path);
}

// Exactly one operand is declared, and runRestore relies on that when it takes the front one
// unchecked.
const CommandRegistration kRestore{{.name = "restore",
                                    .summary = "Put a quarantined file back where it came from",
                                    .options = kOptions,
                                    .operand = "PATH",
                                    .minOperands = 1,
                                    .maxOperands = 1,
                                    .description = kDescription,
                                    .notes = kNotes,
                                    .usesDrives = true,
                                    .run = &runRestore}};

} // namespace
} // namespace quarvel::cli
