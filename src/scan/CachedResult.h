// Whether the result a folder scan's callback is being given comes from the cache of clean
// verdicts: set on the worker's thread for the length of that callback alone.
#pragma once

namespace quarvel::scan {

// True inside a folder scan's callback for a file whose clean verdict an earlier scan left.
bool reportingCachedResult() noexcept;

// Marks the callbacks made while it lives on this thread.
class CachedResultScope {
public:
    explicit CachedResultScope(bool cached) noexcept;
    ~CachedResultScope();
    CachedResultScope(const CachedResultScope&) = delete;
    CachedResultScope& operator=(const CachedResultScope&) = delete;

private:
    bool m_before;
};

} // namespace quarvel::scan
