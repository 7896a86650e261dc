#include "api/EngineMessageLog.h"

#include "api/LogText.h"
#include "log/Log_Facade.h"
#include "scan/EngineMessages.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace quarvel::api {
namespace {

std::mutex g_mutex;
std::shared_ptr<const EngineMessageCallback> g_callback; // under g_mutex

// Scanning writes nothing to the log: what the engine library says inside a scan goes to the
// host's callback alone.
void logEngineMessage(unsigned level, std::string_view text, bool scanning) noexcept {
    try {
        if (const Log_Narrow_Sink narrow = log_sinks().narrow; narrow != nullptr && !scanning) {
            narrow(level, "libclamav: " + logText(text));
        }
        std::shared_ptr<const EngineMessageCallback> callback;
        {
            const std::lock_guard lock(g_mutex);
            callback = g_callback;
        }
        if (callback && *callback) {
            (*callback)(static_cast<int>(level), std::string(text));
        }
    } catch (...) {
        // A message that cannot be passed on (no memory, a callback that threw) is dropped: the
        // engine library goes on either way.
    }
}

} // namespace

void routeEngineMessagesToLog() {
    scan::routeEngineMessages(&logEngineMessage);
}

void setEngineMessageCallback(const EngineMessageCallback& callback) {
    auto kept = callback ? std::make_shared<const EngineMessageCallback>(callback) : nullptr;
    const std::lock_guard lock(g_mutex);
    g_callback = std::move(kept);
}

} // namespace quarvel::api
