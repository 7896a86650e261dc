#include "scan/EngineMessages.h"

#include <atomic>
#include <clamav.h>

namespace quarvel::scan {
namespace {

std::atomic<EngineMessageSink> g_sink = nullptr;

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
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    sink(levelOf(severity), text);
}

} // namespace

void routeEngineMessages(EngineMessageSink sink) {
    g_sink = sink;
    cl_set_clcb_msg(&relay);
}

} // namespace quarvel::scan
