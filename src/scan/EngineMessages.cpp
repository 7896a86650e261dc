/*
 * Hands the engine library's messages to one sink shared by the process, adding a level number and
 * whether the sending thread is inside a scan. That mark is kept per thread, so a scan on one
 * thread does not colour messages from another.
 */
#include "scan/EngineMessages.h"

#include <atomic>
#include <clamav.h>

namespace quarvel::scan {
namespace {

std::atomic<EngineMessageSink> g_sink = nullptr;
thread_local bool t_scanning = false;

unsigned levelOf(cl_msg severity) {
    switch (severity) {
    case CL_MSG_ERROR:
        return 2;
    case CL_MSG_WARN:
        return 4;
    default:
        return 16;
    }
}

void relay(cl_msg severity, const char* /*fullmsg*/, const char* msg, void* /*context*/) {
    const EngineMessageSink sink = g_sink;
    if (sink == nullptr || msg == nullptr) {
        return;
    }
    std::string_view text(msg);
    // "done\r\n" arrives as "done"; a message of line ends alone arrives empty.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    sink(levelOf(severity), text, t_scanning);
}

} // namespace

// The earlier mark is kept and put back, so an inner marker's end does not unmark a thread still
// inside an outer one.
ScanningThread::ScanningThread() : m_outer(t_scanning) {
    t_scanning = true;
}

ScanningThread::~ScanningThread() {
    t_scanning = m_outer;
}

void routeEngineMessages(EngineMessageSink sink) {
    // Stored before the callback is set, so the first relayed message finds it.
    g_sink = sink;
    cl_set_clcb_msg(&relay);
}

} // namespace quarvel::scan
