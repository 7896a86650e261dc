// The logger's file writer: a shared-access log file that every write appends to.
//
// Modes of open: 0 "a+t" append text and end an unfinished last line first, 1 "a+b" append
// binary, 2 "wt" empty and write text, 3 "wb" empty and write binary, any other "a+t" without the
// line-end repair. Text modes store "\n" as CR LF.
#pragma once

#include "log/Log_IO.h"
#include "platform/SharedFile.h"

#include <optional>
#include <string>

class Log_IO_FILE : public Log_IO {
public:
    Log_IO_FILE() = default;
    virtual ~Log_IO_FILE();

    Log_IO_FILE(const Log_IO_FILE&) = delete;
    Log_IO_FILE& operator=(const Log_IO_FILE&) = delete;

    // 0, or the C library error number (the writer then stays as it was).
    int open(const char* name, Log_Mutex* lock, int mode, int reserved) override;
    int close() override;
    // Bytes written; 0 when closed.
    int write(const void* bytes, std::size_t length) override;
    // Text modes: the current locale's multibyte form; binary modes: UTF-16LE code units.
    // Non-negative on success, EOF on failure; 0 when closed.
    int write_wide(const wchar_t* text) override;
    // Non-negative on success, EOF on failure; 0 when closed.
    int write_text(const char* text) override;
    // Cuts the file to length 0; -1 when closed.
    int truncate() override;
    void flush() override;
    // The file's length in stored bytes, appends through other handles included; 0 when closed,
    // -1 when it cannot be queried.
    std::int32_t size() override;
    // Copies the file to target (replacing it) and empties the file; a target equal to the file
    // name in any letter case only empties it. 0, or the system error code (nothing changed).
    int backup_and_truncate(const char* target) override;
    std::FILE* stream() override { return m_file ? m_file->stream() : nullptr; }
    void set_lock(Log_Mutex* lock) override { m_lock = lock; }
    Log_Mutex* get_lock() override { return m_lock; }
    void set_cfg(const Log_Cfg* cfg) override { m_cfg = cfg; }
    const Log_Cfg* get_cfg() override { return m_cfg; }

private:
    std::optional<quarvel::platform::SharedFile> m_file; // the open stream
    std::string m_name;
    Log_Mutex* m_lock = nullptr;    // not owned
    const Log_Cfg* m_cfg = nullptr; // not owned
};
