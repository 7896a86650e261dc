// The engine library's own messages (why a database did not load, a warning about a file), which
// it would otherwise write to standard error itself.
#pragma once

#include <string_view>

namespace quarvel::scan {

// The level as the library's log numbers them: 2 error, 4 warning, 16 a verbose note; `scanning`
// when the message comes from a thread inside a scan (ScanningThread), where the library's log
// takes nothing.
using EngineMessageSink = void (*)(unsigned level, std::string_view text, bool scanning);

// From now on every message of the engine library goes to the sink instead, its text without the
// "LibClamAV Error: " prefix and line end; the sink runs on the thread the message comes from.
// Before the engine library is initialised: it takes the route only while one thread runs in it.
void routeEngineMessages(EngineMessageSink sink);

// Marks the constructing thread as scanning for as long as it lives.
class ScanningThread {
public:
    ScanningThread();
    ~ScanningThread();
    ScanningThread(const ScanningThread&) = delete;
    ScanningThread& operator=(const ScanningThread&) = delete;

private:
    bool m_outer;
};

} // namespace quarvel::scan
