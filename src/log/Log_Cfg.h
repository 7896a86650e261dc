// Read-only view of a logger configuration, as the logger core and the file writer see it.
#pragma once

#include <cstdint>

// A module handle as the logging library names modules: 0 the host executable, -1 the library itself.
using Log_Module = std::int32_t;

// The values of charset(): the width of what reaches the file and the console. The debugger and
// the message box always get the writer's own width.
inline constexpr std::int32_t log_charset_own_width = 0; // each writer's line as it made it
inline constexpr std::int32_t log_charset_narrow = 1;    // wide lines narrowed first
inline constexpr std::int32_t log_charset_wide = 2;      // narrow lines widened first

class Log_Cfg {
public:
    // The order of these operations is the layout (the numbers are their slots): never reorder,
    // insert or remove one.
    virtual const char* file() const = 0;            // 0
    virtual const char* title() const = 0;           // 1
    virtual const char* config_file() const = 0;     // 2
    virtual const char* locale() const = 0;          // 3
    virtual std::uint32_t maxsize() const = 0;       // 4
    virtual bool overwrite() const = 0;              // 5
    virtual std::uint32_t output() const = 0;        // 6
    virtual std::uint32_t level() const = 0;         // 7
    virtual std::uint32_t style() const = 0;         // 8
    virtual std::uint32_t subjects() const = 0;      // 9
    virtual bool flush() const = 0;                  // 10
    virtual std::int32_t maxcount() const = 0;       // 11
    virtual std::int32_t mode() const = 0;           // 12
    virtual bool head() const = 0;                   // 13
    virtual Log_Module module() const = 0;           // 14
    virtual std::uint32_t console_level() const = 0; // 15
    virtual std::int32_t charset() const = 0;        // 16
    virtual std::int64_t start_time() const = 0;     // 17
    virtual std::uint32_t start_tick() const = 0;    // 18

protected:
    // Never deleted through the interface: deleting a Log_Cfg* does not compile.
    ~Log_Cfg() = default;
};
