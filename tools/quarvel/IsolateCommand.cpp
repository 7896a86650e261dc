// quarvel isolate [--info TEXT] [--delete] [--force] PATH...: stores a scrambled copy of each file
// in the quarantine of its drive.
#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ExitStatus.h"
#include "LinkedFile.h"
#include "QuarantinePaths.h"
#include "QuarantineReasons.h"
#include "QuarantinedCopy.h"
#include "StoreWait.h"
#include "quarvel/Quarvel.h"

#include <cerrno>
#include <optional>

namespace quarvel::cli {
namespace {

// runIsolate looks its options up by these same constants, so the spelling of each option stands
// here alone.
constexpr Option kInfo{"--info", "TEXT",
                       "the text recorded with the file (for example the name of what was found)"};
constexpr Option kDelete{"--delete", "", "delete the file once its copy and its record are safely written"};
constexpr Option kForce{
    "--force", "",
    "replace the copy of a path that is quarantined already (without it the\ncommand refuses and "
    "keeps the older copy)"};
constexpr Option kOptions[] = {kInfo, kDelete, kForce};

constexpr std::string_view kDescription =
    "PATH is a file, native (/home/me/x) or in drive form (C:\\Users\\me\\x). The copy goes to the\n"
    "quarantine folder .KVXISOLateDrive at the root of the file's drive, created when missing.\n"
    "A native path is recorded in drive form: a file under your home folder is on drive H (the\n"
    "store is ~/.KVXISOLateDrive), anything else on Z, which is /; QUARVEL_DRIVES maps others.\n"
    "With --delete, a PATH that is a link moves the file it leads to, under that file's own path\n"
    "(\"LINK -> FILE: moved to quarantine\"), when root or you own the link; another user's link\n"
    "is not followed and nothing moves.\n";

constexpr std::string_view kNotes =
    "Exit status: 0 every file quarantined (and with --delete deleted), 2 otherwise.\n";

// Each PATH is handled on its own: a failure sets the status to kExitError and the loop goes on,
// and nothing sets it back, so one bad path among ten still gives exit status 2.
int runIsolate(const Arguments& args) {
    const std::string info = args.value(kInfo).value_or("");
    const bool deleteSource = args.has(kDelete);
    Console& console = Console::instance();
    int status = kExitClean;
    for (const std::string& typed : args.operands()) {
        // Moving a link moves the file it leads to (deleting the link would leave the file).
        std::string source = typed;
        std::string shown = typed;
        // Asked only with --delete, because a plain copy takes the typed path as it stands. An
        // empty optional means that no link was found, and the typed path is used unchanged.
        if (const auto linked = deleteSource ? linkedFile(typed) : std::nullopt) {
            if (linked->native.empty()) {
                console.err("quarvel isolate: " + typed + ": not moved: " + linked->problem +
                            "; the file stays");
                status = kExitError;
                continue;
            }
            // From here on source names the file to work on and shown is for messages: C:\l
            // leading to C:\data\f reads "C:\l -> C:\data\f".
            source = linked->native;
            shown = typed + " -> " + inTypedForm(linked->native, typed);
        }
        // The drive is worked out after the link is resolved, so a link on one drive to a file on
        // another uses the quarantine of the file's drive.
        const auto path = libraryPath(source);
        if (!path) {
            console.err("quarvel isolate: " + typed + ": not on any drive (see QUARVEL_DRIVES)");
            status = kExitError;
            continue;
        }
        if (!restorable(*path)) {
            console.err("quarvel isolate: " + typed + ": " + notRestorableProblem(*path));
            status = kExitError;
            continue;
        }
        // A library path starts with its drive letter, which picks the store to wait for.
        waitForStore((*path)[0], "isolate");
        try {
            // An older copy matters only while a source stands at the path. With the source gone,
            // older stays empty and isolateFile is left to fail with its own reason, instead of a
            // message that the path is already quarantined.
            const auto older = sourceStillThere(*path) ? quarantinedCopy(*path) : std::nullopt;
            if (older && !args.has(kForce)) {
                console.err("quarvel isolate: " + shown + ": already " + describe(*older) +
                            "; that copy is kept (--force replaces it)");
                status = kExitError;
                continue;
            }
            // isolateFile returns only a bool, so errno carries the rest. It is cleared first, or
            // a leftover value would read as a half-done move, and saved right after the call,
            // before the string work below can change it.
            errno = 0;
            const bool isolated = Quarvel::isolateFile(*path, info, deleteSource);
            const int error = errno;
            const std::string replaced = older ? " in place of the copy " + describe(*older) : "";
            if (!isolated) {
                console.err("quarvel isolate: " + shown + ": " + isolateFailure(*path, error));
                status = kExitError;
            } else if (!deleteSource) {
                console.out(typed + ": copied to quarantine" + replaced);
            } else if (error != 0 || sourceStillThere(*path)) {
                // The call reported success but left an error, or the source still stands, so this
                // must not be announced as a complete move.
                console.err("quarvel isolate: " + shown + ": " + halfMoveProblem(error));
                status = kExitError;
            } else {
                console.out(shown + ": moved to quarantine" + replaced);
            }
        } catch (const std::exception& error) {
            console.err("quarvel isolate: " + typed + ": " + storeProblem(*path, error));
            // Unlike the failures above, an exception ends the whole run, and the paths after this
            // one are not tried.
            return kExitError;
        }
    }
    return status;
}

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
