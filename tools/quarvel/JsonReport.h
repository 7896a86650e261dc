// --json: one JSON object per line on standard output, one per result (clean files too) and a
// summary object at the end:
//   {"type":"result","status":"infected","code":1,"code_source":"library","text":"Demo.Sig",
//    "path":"/d/a","index":1,"total":3}
//   {"type":"summary","scanned":3,"infected":1,"errors":0,"stopped":false,...}
// Every code is a number: the library's status, or the errno value ("code_source":"system") of
// a failure the command found itself. With scan --move every result says whether the file was
// moved ("moved", and "move_problem" when a detection was not), and the summary counts them.
// A file that could not be opened has the system's "reason" (and its errno, "reason_code")
// beside the library's text; one larger than the engine's size limit has "status":"not_scanned"
// with its "size" and the "size_limit", and the summary counts them ("too_large").
// A path that is not valid UTF-8 is given again, byte for byte, as "path_hex".
#pragma once

#include "ScanObserver.h"

namespace quarvel::cli {

class JsonReport : public ScanObserver {
public:
    explicit JsonReport(bool moveAsked) : m_moveAsked(moveAsked) {}
    void result(const ScanResult& result) override;
    void finished(const ScanTotals& totals) override;

private:
    bool m_moveAsked;
};

} // namespace quarvel::cli
