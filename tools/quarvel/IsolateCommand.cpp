// quarvel isolate [--info TEXT] [--delete] [--force] [--json] PATH...: stores a scrambled copy of
// each file in the quarantine of its drive.
#include "ActionRecord.h"
#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ExitStatus.h"
#include "LinkedFile.h"
#include "LocalTimeText.h"
#include "QuarantinePaths.h"
#include "QuarantineReasons.h"
#include "QuarantinedCopy.h"
#include "StoreWait.h"
#include "VisibleText.h"
#include "quarvel/Quarvel.h"

#include <cerrno>
#include <optional>

namespace quarvel::cli {
namespace {

constexpr Option kInfo{"--info", "TEXT",
                       "the text recorded with the file (for example the name of what was found)"};
constexpr Option kDelete{"--delete", "", "delete the file once its copy and its record are safely written"};
constexpr Option kForce{
    "--force", "",
    "replace the copy of a path that is quarantined already (without it the\ncommand refuses and "
    "keeps the older copy)"};
constexpr Option kJson{"--json", "",
                       "one JSON object per line per PATH: isolated (path as recorded, native_path,\n"
                       "typed_path, info, moved, replaced; reason and code when the file could not\n"
                       "be deleted), not_isolated (path as typed, reason, code)"};
constexpr Option kOptions[] = {kInfo, kDelete, kForce, kJson};

// The text is shown as it stands, so the line breaks are set by hand and the backslashes are
// doubled for the compiler.
constexpr std::string_view kDescription =
    "PATH is a file, native (/home/me/x) or in drive form (C:\\Users\\me\\x quoted, or C:/Users/me/x).\n"
    "The copy goes to the quarantine folder .KVXISOLateDrive at the root of the file's drive,\n"
    "created when missing.\n"
    "A native path is recorded in drive form: a file under your home folder is on drive H (the\n"
    "store is ~/.KVXISOLateDrive), anything else on Z, which is /; QUARVEL_DRIVES maps others.\n"
    "With --delete, a PATH that is a link moves the file it leads to, under that file's own path\n"
    "(\"LINK -> FILE: moved to quarantine\"), when root or you own the link; another user's link\n"
    "is not followed and nothing moves.\n";

constexpr std::string_view kNotes =
    "Exit status: 0 every file quarantined (and with --delete deleted), 2 otherwise.\n";

// The lines of one run: text, or JSON records.
struct IsolateReport {
    bool json = false;
    // Starts clean and can only change to kExitError, so one path that fails decides the exit
    // status of the run, whatever succeeds after it.
    int status = kExitClean;

    // The JSON record carries the path as typed, so that a caller can match it with its own
    // argument; the text line carries `shown`, which may be "LINK -> FILE".
    void failed(const std::string& typed, const std::string& shown, const std::string& reason, int code) {
        status = kExitError;
        if (json) {
            printJsonLine(failureRecord("not_isolated", typed, reason, code));
        } else {
            Console::instance().err("quarvel isolate: " + visible(shown) + ": " + reason);
        }
    }

    // A copy written; `problem` and `code` say why the source could not be deleted.
    void isolated(const std::string& typed, const std::string& recorded, const std::string& info, bool moved,
                  const std::optional<QuarantinedCopy>& replaced, const std::string& line,
                  const std::string& problem = {}, int code = 0) {
        // A copy whose source could not be deleted still counts as a failure for the exit status,
        // although the record says "isolated".
        if (!problem.empty()) {
            status = kExitError;
        }
        // In text form a full success goes to standard output and a half-done move to standard
        // error. JSON puts both on standard output, told apart by "reason" and "code".
        if (!json) {
            if (problem.empty()) {
                Console::instance().out(visible(line));
            } else {
                Console::instance().err("quarvel isolate: " + visible(line) + ": " + problem);
            }
            return;
        }
        Json object = actionRecord("isolated", recorded);
        putText(object, "typed_path", typed);
        putText(object, "info", info);
        object["moved"] = moved;
        // Describes the copy that was overwritten. It is gone by now, so its time and info have to
        // come from the details read before the new copy was made.
        if (replaced) {
            Json older{{"time", replaced->time}, {"time_text", localTimeTextWithZone(replaced->time)}};
            putText(older, "info", replaced->info);
            object["replaced"] = older;
        }
        if (!problem.empty()) {
            object["reason"] = problem;
            object["code"] = code;
        }
        printJsonLine(object);
    }
};

// Takes the paths one at a time: resolve a link, find the drive path, check that it can be
// restored, wait for the store, look for an older copy, then isolate. A refusal at one of these
// steps is reported and the loop goes on with the next path; an exception from the store ends the
// run.
int runIsolate(const Arguments& args) {
    const std::string info = args.value(kInfo).value_or("");
    const bool deleteSource = args.has(kDelete);
    IsolateReport report{.json = args.has(kJson)};
    for (const std::string& typed : args.operands()) {
        // Moving a link moves the file it leads to (deleting the link would leave the file).
        std::string source = typed;
        std::string shown = typed;
        // Links are looked up only for --delete. A plain copy leaves the source alone, so there
        // the typed path is used unchanged.
        if (const auto linked = deleteSource ? linkedFile(typed) : std::nullopt) {
            if (linked->native.empty()) {
                // An empty native path means that the link was not followed. The code is ELOOP
                // whatever the cause; the problem text tells the causes apart.
                report.failed(typed, typed, "not moved: " + linked->problem + "; the file stays", ELOOP);
                continue;
            }
            source = linked->native;
            shown = typed + " -> " + inTypedForm(linked->native, typed);
        }
        // Built from `source`, not from `typed`, so a file reached through a link is recorded
        // under its own path.
        const auto path = libraryPath(source);
        if (!path) {
            report.failed(typed, typed, "not on any drive (see QUARVEL_DRIVES)", EINVAL);
            continue;
        }
        // Checked before the store is touched: a file that could not be put back later is refused
        // while it is still in place.
        if (!restorable(*path)) {
            report.failed(typed, typed, notRestorableProblem(*path), EINVAL);
            continue;
        }
        // The path is in drive form here, so its first character is the drive letter: 'H' for
        // H:\x.
        waitForStore((*path)[0], "isolate");
        try {
            // The older copy is looked up only while the source exists. For a missing file,
            // "already quarantined" would hide the real trouble, so that case goes on to
            // isolateFile.
            const auto older = sourceStillThere(*path) ? quarantinedCopy(*path) : std::nullopt;
            if (older && !args.has(kForce)) {
                report.failed(typed, shown,
                              "already " + describe(*older) + "; that copy is kept (--force replaces it)",
                              EEXIST);
                continue;
            }
            // isolateFile returns just a bool, and errno carries the rest. Without this reset, a
            // value left by an earlier call would make a complete move look like a half-done one
            // below.
            errno = 0;
            const bool isolated = Quarvel::isolateFile(*path, info, deleteSource);
            // Read at once, since the string building and file checks that follow may change
            // errno.
            const int error = errno;
            const std::string replaced = older ? " in place of the copy " + describe(*older) : "";
            if (!isolated) {
                report.failed(typed, shown, isolateFailure(*path, error), error);
            } else if (!deleteSource) {
                report.isolated(typed, *path, info, false, older,
                                typed + ": copied to quarantine" + replaced);
            } else if (error != 0 || sourceStillThere(*path)) {
                // The copy was made but the source is still there, or its deletion reported an
                // error, so the record says moved false. If errno is 0 and the file still stands,
                // EBUSY is given, which keeps the code from being 0 beside a reason.
                report.isolated(typed, *path, info, false, older, shown, halfMoveProblem(error),
                                error != 0 ? error : EBUSY);
            } else {
                report.isolated(typed, *path, info, true, older, shown + ": moved to quarantine" + replaced);
            }
        } catch (const std::exception& error) {
            // Trouble with the store itself ends the run: the paths after this one are not tried
            // and get no record.
            report.failed(typed, typed, storeProblem(*path, error), codeOf(error));
            return kExitError;
        }
    }
    return report.status;
}

// runIsolate is local to this file, so the pointer given here is how the rest of the program gets
// to it.
const CommandRegistration kIsolate{{.name = "isolate",
                                    .summary = "Move or copy files into the quarantine of their drive",
                                    .options = kOptions,
                                    .operand = "PATH",
                                    .minOperands = 1,
                                    .description = kDescription,
                                    .notes = kNotes,
                                    .usesDrives = true,
                                    .run = &runIsolate}};

} // namespace
} // namespace quarvel::cli
