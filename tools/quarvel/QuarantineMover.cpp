#include "QuarantineMover.h"

#include "Console.h"
#include "QuarantinePaths.h"
#include "QuarantineReasons.h"
#include "quarvel/Quarvel.h"

#include <cerrno>

namespace quarvel::cli {

void QuarantineMover::result(const ScanResult& result) {
    if (result.verdict != Verdict::Infected) {
        return;
    }
    Console& console = Console::instance();
    const auto path = libraryPath(result.path);
    std::string problem;
    if (!path) {
        problem = "not on any drive (see QUARVEL_DRIVES)";
    } else if (!restorable(*path)) {
        problem = notRestorableProblem(*path) + "; the file stays";
    } else {
        try {
            errno = 0;
            const bool isolated = Quarvel::isolateFile(*path, result.text, true);
            const int error = errno;
            if (isolated && error == 0 && !sourceStillThere(*path)) {
                ++m_moved;
                console.out(result.path + ": moved to quarantine");
                return;
            }
            problem =
                isolated ? "copied to quarantine; the source could not be deleted: " + sourceNotDeleted(error)
                         : isolateFailure(*path, error) + "; the file stays";
        } catch (const std::exception& error) {
            problem = storeProblem(*path, error);
        }
    }
    ++m_failed;
    console.err("quarvel scan: " + result.path + ": cannot move to quarantine: " + problem);
}

void QuarantineMover::finished(const ScanTotals&) {
    if (m_moved > 0 || m_failed > 0) {
        Console::instance().err("Moved to quarantine: " + std::to_string(m_moved.load()) +
                                (m_failed > 0 ? ", not moved: " + std::to_string(m_failed.load()) : ""));
    }
}

} // namespace quarvel::cli
