/*
 * Builds one tab-separated text per quarantine action and hands it to the narrow log sink. An
 * ActivityLine keeps the action's texts, ended() records its result and errno, and the destructor
 * passes both to logActivity, which writes what lineOf returns. An object destroyed without a call
 * to ended() is logged as raised.
 */
#include "api/ActivityLog.h"

#include "api/LibraryLog.h"
#include "api/LogText.h"
#include "log/Log_Facade.h"
#include "platform/Drives.h"
#include "platform/FileOwner.h"
#include "quarantine/QuarantinePath.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

namespace quarvel::api {
namespace {

constexpr unsigned kInformation = 8;

// The native path of a path text (a drive letter alone: its root); "-" for none.
std::string nativeOf(std::string_view path) {
    const std::string given = path.size() == 1 ? std::string(path) + ":\\" : std::string(path);
    const auto text = quarantine::quarantinePath(given);
    return text ? platform::toNativePath(*text).value_or("-") : "-";
}

std::string resultOf(const Activity& activity) {
    // Raised outranks the other two fields, so an error code set alongside it does not appear in
    // the line.
    if (activity.raised) {
        return "failed\traised: a folder could not be made or queried";
    }
    std::string result = activity.done ? "ok" : "failed";
    // Independent of done: a successful action that left errno at 2 still reads "ok", then
    // "errno=2" and its message.
    if (activity.error != 0) {
        result += "\terrno=" + std::to_string(activity.error) + " (" +
                  std::generic_category().message(activity.error) + ")";
    }
    return result;
}

} // namespace

void logActivity(const Activity& activity) noexcept {
    // Saved before the log is opened, since that and the writing may change the errno the host
    // reads afterwards.
    const int error = errno;
    try {
        openLibraryLog();
        const Log_Narrow_Sink narrow = log_sinks().narrow;
        if (narrow != nullptr) {
            narrow(kInformation, lineOf(activity));
        }
    } catch (...) {
        // Out of memory: the action stands, its line is lost.
    }
    errno = error;
}

std::string lineOf(const Activity& activity) {
    // Tab between the fields: every text is escaped, so none holds one.
    std::string line = std::string(activity.operation);
    line += "\tuser=" + logText(platform::userText(platform::effectiveUser()));
    line += "\tpath=" + logText(activity.path);
    line += "\tnative=" + logText(nativeOf(activity.path));
    line += "\tinfo=" + logText(activity.info);
    if (!activity.detail.empty()) {
        line += "\t" + logText(activity.detail);
    }
    line += "\tresult=" + resultOf(activity);
    return line;
}

// The operation is kept as a view, not copied, so its text must outlive this object; a string
// literal does.
ActivityLine::ActivityLine(std::string_view operation, std::string path, std::string info, std::string detail)
    : m_operation(operation), m_path(std::move(path)), m_info(std::move(info)), m_detail(std::move(detail)) {}

ActivityLine::~ActivityLine() {
    logActivity({.operation = m_operation,
                 .path = m_path,
                 .info = m_info,
                 .detail = m_detail,
                 .done = m_done,
                 .error = m_error,
                 .raised = !m_ended});
}

bool ActivityLine::ended(bool done) {
    m_ended = true;
    m_done = done;
    // Read errno here before any other call can overwrite it, so call ended() straight after the
    // operation.
    m_error = errno;
    return done;
}

} // namespace quarvel::api
