// The process logger: at most one per process, created and opened once under a lock of its own
// and never closed or destroyed.
//
//   Log_Cfg_Reg cfg("C:\\App\\log\\host.Quarvel.log", "Vantor Logging File", 0);
//   cfg.set_level(15);
//   open_logger(&cfg);            // the first call opens; later ones change nothing
//   log_inf(logger_instance().load(), "%s", "ready");
#pragma once

#include "log/Log_Cfg_T.h"
#include "log/Log_IO_FILE.h"
#include "log/Log_Impl_T.h"
#include "log/Log_Uni_Type.h"
#include "log/Log_Win32_Process_Mutex.h"

#include <atomic>
#include <string>

using Log_File_Writer = Log_Uni_Type<Log_IO_FILE, __LOG_TOK_Log_IO_FILE_Vantor_LoggerLog_IO_FILE__>;
using Log_Process_Logger = Log_Impl_T<Log_File_Writer, Log_Win32_Process_Mutex, Log_Cfg_Reg>;

// "Marn_Log_Singleton_Mutex_" and a GUID text made when the library is loaded: the name of the
// lock under which the process logger is created and opened.
extern const std::string& singleton_lock_name;

// The process logger's slot; null until the first open.
std::atomic<Log_Process_Logger*>& logger_instance();

// The process logger, created (not opened) when there is none.
Log_Process_Logger* create_logger();

// Creates and opens the process logger with cfg unless it exists. A relative file name is taken
// from the directory of cfg's module. 0, or the logger's open error.
int attach_logger(const Log_Cfg_Reg& cfg);

// Opens the process logger: file output with cfg's values (when given) over the defaults, then
// the options of `section` in `config_file`, for the library's own module. Result of
// attach_logger.
int open_logger(const Log_Cfg_Reg* cfg, const char* config_file = nullptr, const char* section = nullptr);

// The file name attach_logger opens: `file` itself when absolute, else joined onto the directory
// of `module`. A join that would be too long keeps the name as it is.
std::string anchored_file_name(const char* file, Log_Module module);
