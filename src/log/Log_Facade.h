// The facade: two sinks through which library code hands a level and a text to the process
// logger, one for narrow and one for wide texts.
//
//   log_sinks().narrow(8, "scan started");     // an INF line, then a flush
#pragma once

#include <cstdint>
#include <string>

using Log_Narrow_Sink = void (*)(unsigned level, std::string text);
using Log_Wide_Sink = void (*)(unsigned level, std::wstring text);

struct Log_Sinks {
    Log_Wide_Sink wide = nullptr;
    Log_Narrow_Sink narrow = nullptr;
};

// The process-wide sink record, made on first use; init stores both sinks into it.
Log_Sinks& log_sinks();

// Levels 2, 4 and 8 go to log_err, log_wan and log_inf and are flushed; 16 and 32 go to log_vbs
// and log_dbg; other levels are dropped. Nothing happens before the process logger exists.
void narrow_sink(unsigned level, std::string text);

// The wide twin; in addition, every text, whatever its level, goes to standard output as it
// stands.
void wide_sink(unsigned level, std::wstring text);
