// quarvel restore [--force] [--json] PATH: puts a quarantined file back where it came from.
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

namespace quarvel::cli {
namespace {

constexpr Option kForce{"--force", "",
                        "replace a file that stands at PATH now (without it the command refuses)"};
constexpr Option kJson{"--json", "",
                       "one JSON object: restored (path as recorded, native_path, typed_path; reason\n"
                       "and code when its record could not be removed), or not_restored (path as\n"
                       "typed, reason, code)"};
constexpr Option kOptions[] = {kForce, kJson};

constexpr std::string_view kDescription =
    "PATH is the path the file had, as quarvel list shows it (native, or in drive form where no\n"
    "drive maps it now), in drive form (the letter in either case), or the same file as a native\n"
    "path. Missing folders are created. The lines name PATH as you typed it.\n";

constexpr std::string_view kNotes = "Exit status: 0 restored, 2 otherwise.\n";

// The one line of a run: text, or a JSON record.
struct RestoreReport {
    bool json = false;
    std::string typed;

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
            Console::instance().out(visible(typed + ": " + (problem.empty() ? "restored" : problem)));
        } else {
            Json object = actionRecord("restored", recorded);
            putText(object, "typed_path", typed);
            if (!problem.empty()) {
                object["reason"] = problem;
                object["code"] = code;
            }
            printJsonLine(object);
        }
        return problem.empty() ? kExitClean : kExitError;
    }
};

int runRestore(const Arguments& args) {
    const RestoreReport report{.json = args.has(kJson), .typed = args.operands().front()};
    const std::string& typed = report.typed;
    auto path = libraryPath(typed);
    if (!path) {
        return report.failed("not on any drive (see QUARVEL_DRIVES)", EINVAL);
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
        std::error_code error;
        const auto standing = std::filesystem::symlink_status(nativeOf(*path), error);
        if (std::filesystem::is_directory(standing)) {
            return report.failed(restoreFailure(*path, EISDIR, typed), EISDIR);
        }
        if (!args.has(kForce) && std::filesystem::exists(standing)) {
            return report.failed("a file stands at " + typed + "; --force replaces it", EEXIST);
        }
        errno = 0;
        if (!Quarvel::unisolateFile(*path)) {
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
