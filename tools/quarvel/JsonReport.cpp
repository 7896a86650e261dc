/*
 * Turns scan results and the closing totals into JSON objects, one printed line for each. Fields
 * that do not apply are left out instead of being set to null or zero, so a reader has to test for
 * their presence. Keys keep the order in which they are added here, because the Json type is an
 * ordered one.
 */
#include "JsonReport.h"

#include "JsonText.h"
#include "LocalTimeText.h"
#include "OpenReasons.h"

namespace quarvel::cli {
namespace {

const char* statusName(Verdict verdict) {
    // There is no default case, so a compiler that checks enum switches can point out a new
    // verdict that has no name yet. The return after the switch covers values outside the enum.
    switch (verdict) {
    case Verdict::clean:
        return "clean";
    case Verdict::infected:
        return "infected";
    case Verdict::error:
        return "error";
    case Verdict::stopped:
        return "stopped";
    case Verdict::tooLarge:
        return "not_scanned";
    case Verdict::excluded:
        return "excluded";
    }
    return "error";
}

void putMove(Json& object, const MoveOutcome& move) {
    object["moved"] = move.moved;
    if (!move.linkTarget.empty()) {
        putText(object, "link_target", move.linkTarget);
    }
    // "copied" tells a detection with a copy in quarantine but its source still in place from one
    // where nothing was stored.
    if (!move.moved) {
        object["copied"] = move.copied;
        object["move_problem"] = move.problem;
    }
    if (move.replaced) {
        Json replaced{{"time", move.replaced->time},
                      {"time_text", localTimeTextWithZone(move.replaced->time)}};
        putText(replaced, "info", move.replaced->info);
        object["replaced"] = replaced;
    }
}

} // namespace

void JsonReport::result(const ScanResult& result) {
    Json object{{"type", "result"},
                {"status", statusName(result.verdict)},
                {"code", result.code},
                {"code_source", result.source == CodeSource::system ? "system" : "library"}};
    object["text"] = result.text;
    putText(object, "path", result.path);
    // A total of 0 means that the number of files is not known, and then the position is left out
    // too.
    if (result.total > 0) {
        object["index"] = result.index;
        object["total"] = result.total;
    }
    if (result.openError != 0) {
        object["reason"] = openFailureReason(result.openError);
        object["reason_code"] = result.openError;
    }
    if (result.cached) {
        object["cached"] = true;
    }
    if (result.verdict == Verdict::excluded) {
        object["excluded"] = result.excludedFolder ? "folder" : "file";
    }
    if (result.verdict == Verdict::tooLarge) {
        object["size"] = result.size;
        object["size_limit"] = result.limit;
    }
    if (result.move) {
        // Once moving was asked for, a result without a move outcome still says "moved": false, so
        // the key is there on every result line of such a run.
        putMove(object, *result.move);
    } else if (m_moveAsked) {
        object["moved"] = false;
    }
    printJsonLine(object);
}

void JsonReport::finished(const ScanTotals& totals) {
    Json object{{"type", "summary"},
                {"scanned", totals.scanned},
                {"infected", totals.infected},
                {"errors", totals.errors},
                {"stopped", totals.stopped},
                {"not_scanned", totals.notScanned},
                {"paths_skipped", totals.pathsSkipped},
                {"too_large", totals.tooLarge},
                {"cached", totals.cached},
                {"excluded_folders", totals.excludedFolders},
                {"excluded_files", totals.excludedFiles}};
    // The limit is given just when it kept at least one file from being scanned.
    if (totals.tooLarge > 0) {
        object["size_limit"] = totals.sizeLimit;
    }
    if (totals.moveAsked) {
        object["moved"] = totals.moved;
        object["not_moved"] = totals.notMoved;
    }
    object["seconds"] = totals.elapsed.count();
    printJsonLine(object);
}

} // namespace quarvel::cli
