#include "log/Log_Facade.h"

#include "log/Log_Bootstrap.h"
#include "log/Log_Front.h"
#include "platform/StandardOutput.h"

Log_Sinks& log_sinks() {
    static Log_Sinks sinks;
    return sinks;
}

namespace {

// One row per level the sinks take: its front operations, and whether the file is flushed after
// the line. The texts are arguments of "%s" / "%ls", never formats of their own.
struct Sink_Row {
    unsigned level;
    void (*narrow)(Log_Process_Logger*, const char*);
    void (*wide)(Log_Process_Logger*, const wchar_t*);
    bool flush;
};

constexpr Sink_Row sink_rows[] = {
    {log_level_err, [](Log_Process_Logger* l, const char* t) { log_err(l, "%s", t); },
     [](Log_Process_Logger* l, const wchar_t* t) { log_err_w(l, L"%ls", t); }, true},
    {log_level_wan, [](Log_Process_Logger* l, const char* t) { log_wan(l, "%s", t); },
     [](Log_Process_Logger* l, const wchar_t* t) { log_wan_w(l, L"%ls", t); }, true},
    {log_level_inf, [](Log_Process_Logger* l, const char* t) { log_inf(l, "%s", t); },
     [](Log_Process_Logger* l, const wchar_t* t) { log_inf_w(l, L"%ls", t); }, true},
    {log_level_vbs, [](Log_Process_Logger* l, const char* t) { log_vbs(l, "%s", t); },
     [](Log_Process_Logger* l, const wchar_t* t) { log_vbs_w(l, L"%ls", t); }, false},
    {log_level_dbg, [](Log_Process_Logger* l, const char* t) { log_dbg(l, "%s", t); },
     [](Log_Process_Logger* l, const wchar_t* t) { log_dbg_w(l, L"%ls", t); }, false},
};

// The row of a level; null for any other value, which the sinks drop.
const Sink_Row* row_of(unsigned level) {
    for (const Sink_Row& row : sink_rows) {
        if (row.level == level) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

void narrow_sink(unsigned level, std::string text) {
    Log_Process_Logger* logger = logger_instance().load();
    if (logger == nullptr) {
        return;
    }
    if (const Sink_Row* row = row_of(level)) {
        row->narrow(logger, text.c_str());
        if (row->flush) {
            logger->flush_output();
        }
    }
}

void wide_sink(unsigned level, std::wstring text) {
    Log_Process_Logger* logger = logger_instance().load();
    if (logger == nullptr) {
        return;
    }
    if (const Sink_Row* row = row_of(level)) {
        row->wide(logger, text.c_str());
        if (row->flush) {
            logger->flush_output();
        }
    }
    quarvel::platform::writeStandardOutput(std::wstring_view(text));
}
