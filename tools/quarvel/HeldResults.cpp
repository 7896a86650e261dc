/*
 * Completes scan results with details looked up afterwards, and puts them through the action and
 * the report in arrival order. A result that the action batches starts a queue, and whatever comes
 * after it queues too until release. Release acts on the batch first and reports second, so the
 * reports show what the action did.
 */
#include "HeldResults.h"

#include "OpenReasons.h"
#include "platform/FileStatus.h"

#include <clamav.h>
#include <cstdint>
#include <utility>

namespace quarvel::cli {
namespace {

constexpr std::size_t kBatch = 64;
constexpr std::size_t kMostHeld = 256;

} // namespace

ScanResult inspected(ScanResult result, const SizeLimit& sizeLimit) {
    if (result.source != CodeSource::library) {
        return result;
    }
    if (result.code == CL_EOPEN) {
        result.openError = openErrorOf(result.path);
    } else if (result.code == CL_EMAXSIZE) {
        const auto size = platform::fileSize(result.path);
        result.verdict = Verdict::tooLarge;
        // A size that cannot be read, or is negative, is given as 0.
        result.size = size && *size > 0 ? static_cast<std::uint64_t>(*size) : 0;
        result.limit = sizeLimit.bytes;
        result.limitOption = sizeLimit.option;
        result.text = "not scanned, larger than " + sizeText(sizeLimit.bytes);
    }
    return result;
}

void HeldResults::deliver(ScanResult result, ScanAction* action, const Report& report) {
    const bool batch = action != nullptr && action->batches(result);
    if (batch || !m_held.empty()) {
        m_batched += batch ? 1 : 0;
        m_held.push_back(std::move(result));
        // One batched detection followed by 255 other results reaches 256 and is released as a
        // batch of one.
        if (m_batched >= kBatch || m_held.size() >= kMostHeld) {
            release(action, report);
        }
        return;
    }
    if (action != nullptr) {
        action->act(result);
    }
    report(std::move(result));
}

void HeldResults::release(ScanAction* action, const Report& report) {
    if (m_held.empty()) {
        return;
    }
    std::vector<ScanResult> results = std::move(m_held);
    // Emptied before the action runs, so an exception from it or from the report leaves nothing
    // queued to be handled twice.
    drop();
    // The pointers lead into results, which must not grow or shrink until the batch is done.
    std::vector<ScanResult*> batch;
    for (ScanResult& result : results) {
        // The action is used unchecked here: once something is held, release needs a non-null one.
        if (action->batches(result)) {
            batch.push_back(&result);
        }
    }
    action->actOnBatch(batch);
    for (ScanResult& result : results) {
        report(std::move(result));
    }
}

void HeldResults::drop() {
    m_held.clear();
    m_batched = 0;
}

} // namespace quarvel::cli
