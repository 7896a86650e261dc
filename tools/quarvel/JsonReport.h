// --json: one JSON object per line on standard output, one per result (clean files too) and a
// summary object at the end:
//   {"type":"result","status":"infected","code":1,"text":"Demo.Sig","path":"/d/a","index":1,"total":3}
//   {"type":"summary","scanned":3,"infected":1,"errors":0,"stopped":false,...}
// A path that is not valid UTF-8 is shown with replacement characters and given again, byte
// for byte, as "path_hex".
#pragma once

#include "ScanObserver.h"

namespace quarvel::cli {

class JsonReport : public ScanObserver {
public:
    void result(const ScanResult& result) override;
    void finished(const ScanTotals& totals) override;
};

} // namespace quarvel::cli
