// scan --move: quarantines every detection with its signature name as the text, deleting the
// file only once its stored copy and its record are complete. A copy quarantined earlier under
// the same path gives way, since the file is a detection now; the outcome says so. Detections
// are moved in batches, one call of the library per drive and batch, so that a store is locked,
// its index saved and its copies flushed once per batch rather than once per file.
#pragma once

#include "ScanObserver.h"

namespace quarvel::cli {

class QuarantineMover : public ScanAction {
public:
    void act(ScanResult& result) override;
    bool batches(const ScanResult& result) const override;
    void actOnBatch(const std::vector<ScanResult*>& results) override;
};

} // namespace quarvel::cli
