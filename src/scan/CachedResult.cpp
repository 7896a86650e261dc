#include "scan/CachedResult.h"

namespace quarvel::scan {
namespace {

thread_local bool t_cached = false;

} // namespace

bool reportingCachedResult() noexcept {
    return t_cached;
}

CachedResultScope::CachedResultScope(bool cached) noexcept : m_before(t_cached) {
    t_cached = cached;
}

CachedResultScope::~CachedResultScope() {
    t_cached = m_before;
}

} // namespace quarvel::scan
