// scan --move: quarantines every detection with its signature name as the text, deleting the
// file only once its stored copy and its record are complete. A copy quarantined earlier under
// the same path gives way, since the file is a detection now; the outcome says so.
#pragma once

#include "ScanObserver.h"

namespace quarvel::cli {

class QuarantineMover : public ScanAction {
public:
    void act(ScanResult& result) override;
};

} // namespace quarvel::cli
