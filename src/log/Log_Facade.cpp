#include "log/Log_Facade.h"

#include "log/Log_Bootstrap.h"
#include "log/Log_Front.h"
#include "platform/StandardOutput.h"

Log_Sinks& log_sinks() {
    static Log_Sinks sinks;
    return sinks;
}

// The texts are arguments of "%s" / "%ls", never formats of their own.
void narrow_sink(unsigned level, std::string text) {
    Log_Process_Logger* logger = logger_instance().load();
    if (logger == nullptr)
        return;
    switch (level) {
    case log_level_err:
        log_err(logger, "%s", text.c_str());
        logger->flush_output();
        break;
    case log_level_wan:
        log_wan(logger, "%s", text.c_str());
        logger->flush_output();
        break;
    case log_level_inf:
        log_inf(logger, "%s", text.c_str());
        logger->flush_output();
        break;
    case log_level_vbs:
        log_vbs(logger, "%s", text.c_str());
        break;
    case log_level_dbg:
        log_dbg(logger, "%s", text.c_str());
        break;
    default:
        break;
    }
}

void wide_sink(unsigned level, std::wstring text) {
    Log_Process_Logger* logger = logger_instance().load();
    if (logger == nullptr)
        return;
    switch (level) {
    case log_level_err:
        log_err_w(logger, L"%ls", text.c_str());
        logger->flush_output();
        break;
    case log_level_wan:
        log_wan_w(logger, L"%ls", text.c_str());
        logger->flush_output();
        break;
    case log_level_inf:
        log_inf_w(logger, L"%ls", text.c_str());
        logger->flush_output();
        break;
    case log_level_vbs:
        log_vbs_w(logger, L"%ls", text.c_str());
        break;
    case log_level_dbg:
        log_dbg_w(logger, L"%ls", text.c_str());
        break;
    default:
        break;
    }
    quarvel::platform::writeStandardOutput(std::wstring_view(text));
}
