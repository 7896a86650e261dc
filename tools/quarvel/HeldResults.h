// What a scan or a watch does with each result before it is counted and shown: the reasons the
// library's status leaves unsaid, and the detections held back until a batch of them is moved,
// the results after them held too so that every one is reported in order after its move.
#pragma once

#include "ScanObserver.h"
#include "ScanResult.h"
#include "SizeLimit.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace quarvel::cli {

// A library result with why a path could not be opened, and which size limit kept the engine
// from reading a file (the library's CL_EMAXSIZE); any other result as it is.
ScanResult inspected(ScanResult result, const SizeLimit& sizeLimit);

class HeldResults {
public:
    using Report = std::function<void(ScanResult)>;

    // Acts on the result and reports it at once, or holds it: a detection the action batches,
    // and anything behind one held. A full batch (64), or so many held (256) that the observers
    // (the progress bar) would lag, is released.
    void deliver(ScanResult result, ScanAction* action, const Report& report);
    // The held results: the batch acted on, then every one reported in order.
    void release(ScanAction* action, const Report& report);
    // Forgets the held results (what a failed release leaves).
    void drop();
    bool empty() const { return m_held.empty(); }

private:
    std::vector<ScanResult> m_held;
    std::size_t m_batched = 0; // of them, the ones for the batch
};

} // namespace quarvel::cli
