#include "JsonReport.h"

#include "Console.h"
#include "platform/AsciiText.h"

#include <nlohmann/json.hpp>

namespace quarvel::cli {
namespace {

using json = nlohmann::ordered_json;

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

bool isValidUtf8(const std::string& text) {
    try {
        (void)json(text).dump();
        return true;
    } catch (const json::type_error&) {
        return false;
    }
}

void print(const json& object) {
    Console::instance().out(object.dump(-1, ' ', false, json::error_handler_t::replace));
}

} // namespace

void JsonReport::result(const ScanResult& result) {
    json object{{"type", "result"}, {"status", statusName(result.verdict)}};
    object["code"] = result.code ? json(*result.code) : json(nullptr);
    object["text"] = result.text;
    object["path"] = result.path;
    if (!isValidUtf8(result.path)) {
        object["path_hex"] = platform::hexText(result.path);
    }
    if (result.total > 0) {
        object["index"] = result.index;
        object["total"] = result.total;
    }
    print(object);
}

void JsonReport::finished(const ScanTotals& totals) {
    print(json{{"type", "summary"},
               {"scanned", totals.scanned},
               {"infected", totals.infected},
               {"errors", totals.errors},
               {"stopped", totals.stopped},
               {"not_scanned", totals.notScanned},
               {"paths_skipped", totals.pathsSkipped},
               {"seconds", totals.elapsed.count()}});
}

} // namespace quarvel::cli
