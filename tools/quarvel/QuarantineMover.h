// scan --move: quarantines every detection with its signature name as the text, deleting the
// file only once its stored copy and its record are complete.
#pragma once

#include "ScanObserver.h"

#include <atomic>

namespace quarvel::cli {

class QuarantineMover : public ScanObserver {
public:
    void result(const ScanResult& result) override;
    void finished(const ScanTotals& totals) override;

private:
    std::atomic<long> m_moved{0};
    std::atomic<long> m_failed{0};
};

} // namespace quarvel::cli
