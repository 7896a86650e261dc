// quarvel watch [--move] [--json] [--exclude-dir REGEX] [--exclude REGEX] FOLDER...: scans every
// file that lands in the folders, until Ctrl-C or SIGTERM.
#include "Arguments.h"
#include "Command.h"
#include "Console.h"
#include "ExitStatus.h"
#include "InterruptWatcher.h"
#include "JsonReport.h"
#include "QuarantineMover.h"
#include "SignatureFolder.h"
#include "SizeLimit.h"
#include "TextReport.h"
#include "VisibleText.h"
#include "WatchSession.h"
#include "WorkerDrain.h"
#include "platform/TerminationListener.h"
#include "quarvel/Quarvel.h"
#include "scan/PathExclusions.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <system_error>
#include <vector>

namespace quarvel::cli {
namespace {

constexpr Option kJson{"--json", "",
                       "one JSON object per line: one per file, clean ones too, then the summary"};
constexpr Option kMove{"--move", "",
                       "move every detection into the quarantine of its drive at once, with the\n"
                       "signature name as its text, as quarvel scan --move does"};
constexpr Option kExcludeDir{"--exclude-dir", "REGEX",
                             "do not watch folders whose path matches REGEX (POSIX extended, as grep -E,\n"
                             "found anywhere in the path: '/node_modules$'), nor what is under them;\n"
                             "may be given again"};
constexpr Option kExclude{"--exclude", "REGEX",
                          "do not scan files whose path matches REGEX (POSIX extended, found anywhere\n"
                          "in the path: '\\.part$'); may be given again"};
// Arguments are parsed by this table and the bash completion is generated from it, so an option
// left out here is missing from both.
constexpr Option kOptions[] = {kJson, kMove, kExcludeDir, kExclude};

constexpr std::string_view kDescription =
    "FOLDER is native (/home/me/Downloads) or in drive form (H:\\Downloads). Every file\n"
    "written into it or under it is scanned once it is closed, every file moved in at once;\n"
    "folders made or moved in later are watched too, and scanned with what they hold.\n";

// The exit status lines restate watchExitStatus(), and the two must change together.
constexpr std::string_view kNotes =
    "Output: one line per detection and per file that could not be scanned, as quarvel scan\n"
    "prints them, and \"quarvel watch: watching FOLDER\" on standard error once a folder is\n"
    "watched. Ctrl-C or SIGTERM ends the watch and prints the summary. When the system lost\n"
    "changes (its queue overflowed), the folder concerned is scanned again.\n\n"
    "Exit status: 0 nothing found, 1 something found, 2 a folder that cannot be watched or was\n"
    "removed, or with --move a detection that could not be moved.\n";

// Sets up in an order the later steps depend on: exclusions, observer, signal handling, databases,
// then the watches. Once init has succeeded, each return calls uninit first and then waits for the
// workers.
int runWatch(const Arguments& args) {
    // The same exclusions as a folder scan's, for the library's watches.
    if (!Quarvel::excludeFromFolderScans(args.values(kExcludeDir), args.values(kExclude))) {
        // The call above only says that a pattern was refused, so the same lists are compiled
        // again here to learn which one. The pattern stays empty should this second attempt
        // succeed.
        const auto exclusions = scan::PathExclusions::make(args.values(kExcludeDir), args.values(kExclude));
        const std::string pattern = exclusions ? std::string() : exclusions.error().path;
        const auto folders = args.values(kExcludeDir);
        // Looks the pattern up among the --exclude-dir values to name the option concerned; one
        // given to both options is put down to --exclude-dir.
        const bool folder = std::ranges::find(folders, pattern) != folders.end();
        Console::instance().err("quarvel watch: " + std::string(folder ? kExcludeDir.name : kExclude.name) +
                                ": '" + visible(pattern) +
                                "' is not a regular expression (POSIX extended, as grep -E)");
        return kExitError;
    }
    const bool move = args.has(kMove);
    const auto started = std::chrono::steady_clock::now();

    // Declared before the session, which borrows it, so that it is destroyed after the session.
    std::unique_ptr<ScanObserver> report;
    if (args.has(kJson)) {
        report = std::make_unique<JsonReport>(move);
    } else {
        report = std::make_unique<TextReport>("watch");
    }
    WatchSession session;
    session.addObserver(*report);
    QuarantineMover mover;
    if (move) {
        session.setAction(mover);
    }

    // Before any other thread, the interrupt watcher's included: every thread started later
    // inherits the blocked signals.
    auto terminations = platform::TerminationListener::start([&session] { session.stop(); });
    if (!terminations) {
        Console::instance().err("quarvel watch: cannot take over SIGTERM: " +
                                std::generic_category().message(terminations.error().code));
        return kExitError;
    }
    // The first Ctrl-C ends the watch in order: run() hands over what is still held and the
    // summary follows. A second one exits at once with the error status, for a stop that takes too
    // long.
    const InterruptWatcher interrupts([&session](int count) {
        if (count == 1) {
            session.stop();
        } else {
            InterruptWatcher::exitNow(kExitError);
        }
    });

    // Made after the interrupt watcher and before init, so that wait() does not wait for the
    // watcher's thread, only for threads added from here on.
    const WorkerDrain workers;
    if (!Quarvel::init()) {
        const std::string folder = signatureFolder();
        const std::string problem = signatureFolderProblem(folder);
        // An empty problem means that nothing was found wrong with the folder itself, so a general
        // reason is shown.
        Console::instance().err("quarvel watch: cannot load the signature databases from " +
                                (folder.empty() ? "(none)" : folder) + ": " +
                                (problem.empty() ? "loading or compiling them failed" : problem));
        return kExitError;
    }
    // Set before start(), because results can arrive while it is still adding folders.
    session.setSizeLimit(configuredSizeLimit());
    if (!session.start(args.operands())) {
        Quarvel::uninit();
        workers.wait();
        return kExitError;
    }
    ScanTotals totals = session.run();
    // run() leaves these two fields to its caller, and finish() passes them on to the observers.
    // The elapsed time also covers loading the databases.
    totals.moveAsked = move;
    totals.elapsed = std::chrono::steady_clock::now() - started;
    session.finish(totals);
    Quarvel::uninit();
    workers.wait();
    return watchExitStatus(totals, session.watchLost());
}

// start() with no folders would succeed and run() would return at once, so at least one is
// demanded. usesDrives makes the program check the drive setting before runWatch is called.
const CommandRegistration kWatch{{.name = "watch",
                                  .summary = "Scan every file that lands in folders, until Ctrl-C",
                                  .options = kOptions,
                                  .operand = "FOLDER",
                                  .minOperands = 1,
                                  .description = kDescription,
                                  .notes = kNotes,
                                  .usesDrives = true,
                                  .run = &runWatch}};

} // namespace
} // namespace quarvel::cli
