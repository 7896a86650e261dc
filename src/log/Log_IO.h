// The output object through which the logger writes its file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

class Log_Cfg;
class Log_Mutex;

class Log_IO {
public:
    // The order of these operations is the layout (the numbers are their slots): never reorder,
    // insert or remove one.
    virtual int open(const char* name, Log_Mutex* lock, int mode, int reserved) = 0; // 0
    virtual int close() = 0;                                                         // 1
    virtual int write(const void* bytes, std::size_t length) = 0;                    // 2
    virtual int write_wide(const wchar_t* text) = 0;                                 // 3
    virtual int write_text(const char* text) = 0;                                    // 4
    virtual int truncate() = 0;                                                      // 5
    virtual void flush() = 0;                                                        // 6
    virtual std::int32_t size() = 0;                                                 // 7
    virtual int backup_and_truncate(const char* target) = 0;                         // 8
    virtual std::FILE* stream() = 0;                                                 // 9
    virtual void set_lock(Log_Mutex* lock) = 0;                                      // 10
    virtual Log_Mutex* get_lock() = 0;                                               // 11
    virtual void set_cfg(const Log_Cfg* cfg) = 0;                                    // 12
    virtual const Log_Cfg* get_cfg() = 0;                                            // 13

protected:
    ~Log_IO() = default;
};
