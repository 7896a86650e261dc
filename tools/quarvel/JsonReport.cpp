#include "JsonReport.h"

#include "JsonText.h"
#include "LocalTimeText.h"

namespace quarvel::cli {
namespace {

const char* statusName(Verdict verdict) {
    switch (verdict) {
    case Verdict::Clean:
        return "clean";
    case Verdict::Infected:
        return "infected";
    case Verdict::Error:
        return "error";
    case Verdict::Stopped:
        return "stopped";
    }
    return "error";
}

void putMove(Json& object, const MoveOutcome& move) {
    object["moved"] = move.moved;
    if (!move.moved) {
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
                {"code_source", result.source == CodeSource::System ? "system" : "library"}};
    object["text"] = result.text;
    putText(object, "path", result.path);
    if (result.total > 0) {
        object["index"] = result.index;
        object["total"] = result.total;
    }
    if (result.move) {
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
                {"paths_skipped", totals.pathsSkipped}};
    if (totals.moveAsked) {
        object["moved"] = totals.moved;
        object["not_moved"] = totals.notMoved;
    }
    object["seconds"] = totals.elapsed.count();
    printJsonLine(object);
}

} // namespace quarvel::cli
