// The logger object: owns its configuration, its lock and its file output, and writes messages,
// banners and rollovers through them.
//
// IO is the file writer it creates (used through Log_IO), LOCK the lock it creates (used through
// Log_Mutex), CFG its configuration record (a Log_Cfg_T). The member definitions live in the
// headers included at the end, one per job.
#pragma once

#include "log/Log_Cfg.h"
#include "log/Log_IO.h"
#include "log/Log_Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Outputs selected by the configuration's `output` bits.
inline constexpr std::uint32_t log_output_file = 0x01;
inline constexpr std::uint32_t log_output_console = 0x02;
inline constexpr std::uint32_t log_output_debugger = 0x04;
inline constexpr std::uint32_t log_output_message_box = 0x08;

// A buffer handed to time_text holds at least this many characters: 127 of time text, a space,
// three digits of milliseconds and the terminator.
inline constexpr std::size_t log_time_text_size = 132;

template <class IO, class LOCK, class CFG> class Log_Impl_T {
public:
    // A banner is built in this many characters, terminator included; longer fields are cut so
    // that a banner always fits whole.
    static constexpr std::size_t banner_size = 4096;
    // Backup names and the paths find_files collects hold at most this many characters.
    static constexpr std::size_t name_max = 259;

    Log_Impl_T();
    // The order of the virtual operations below is the layout (the numbers are their slots):
    // never reorder, insert or remove one.
    virtual ~Log_Impl_T(); // 0

    Log_Impl_T(const Log_Impl_T&) = delete;
    Log_Impl_T& operator=(const Log_Impl_T&) = delete;

    // (Re)opens with the given settings (null keeps the current ones) and output object (null:
    // the logger creates its own file writer). 0, or the output's open error.
    virtual int open(const CFG* settings, Log_IO* output, int reserved); // 1
    // Trailer, then closes and deletes what the logger owns. Always 0.
    virtual int close(); // 2
    // The lock's lock (a time-out reports non-zero) and unlock; -1 without a lock.
    virtual int lock(int timeout_ms); // 3
    virtual int unlock();             // 4

    // Message writers.
    virtual int log_w(unsigned level, const wchar_t* text);                                           // 5
    virtual int log(unsigned level, const char* text);                                                // 6
    virtual int log_msg_i_w(const wchar_t* tag, unsigned level, unsigned style, const wchar_t* text); // 7
    virtual int log_msg_i(const char* tag, unsigned level, unsigned style, const char* text);         // 8

    // Bytes to the file under the lock: the output's write result, -1 without an output.
    virtual int write_raw(const void* bytes, int length); // 9
    // 80 copies of c and a line feed.
    virtual void write_separator(char c); // 10
    // The subject as "%8x" when the buffer holds more than 8 characters; returns the buffer.
    virtual char* subject_name(int subject, char* buffer, int size); // 11
    virtual const char* level_name(unsigned level);                  // 12
    // Per-byte transform hook: the buffer stays as it is.
    virtual int encode(char* buffer, int length); // 13
    virtual bool accept_all(int);                 // 14
    virtual bool subject_enabled(int subject);    // 15

    // Banners and rollover; the caller holds the lock.
    virtual void write_header(bool created); // 16
    virtual void write_trailer(bool end);    // 17
    virtual int rollover();                  // 18

    // The logger clock into buffer (log_time_text_size characters): the file-name form
    // "%Y-%m-%d_%H-%M-%S", or "%H:%M:%S" (short) / "%y/%m/%d-%H:%M:%S" (long) and " %03d" ms.
    virtual char* time_text(char* buffer, bool file_form, bool short_form); // 19
    // Takes over output, level, flush and style when the configuration file changed. Always 0.
    virtual int reload_config(); // 20

    // Flushes the file output under the lock.
    void flush_output();

    // A new GUID as 36 upper-case hexadecimal digits with underscores: XXXXXXXX_XXXX_XXXX_XXXX_XXXXXXXXXXXX.
    static std::string make_guid_text();
    // Whole-text conversions under the current C locale.
    static std::wstring to_wide(const char* text);
    static std::string to_narrow(const wchar_t* text);

    // Read access for the logger's owner.
    const CFG& config() const { return cfg; }
    Log_IO* output_object() const { return io; }
    Log_Mutex* lock_object() const { return mutex; }

protected:
    CFG cfg;
    Log_IO* io = nullptr;         // the output in use: owned_io's, or one the caller lent
    std::unique_ptr<IO> owned_io; // the output the logger made; close closes and deletes it
    Log_Mutex* mutex = nullptr;   // the lock in use: owned_mutex's, or the lent output's
    std::unique_ptr<LOCK> owned_mutex;
    // Read by every writer without the lock.
    std::atomic<std::int64_t> last_reload_check{0};
    bool console_allocated = false;

private:
    template <class Char> void write_to_file(const Char* line, std::size_t length, const char* writer);
    void open_lock();
    void release_lock();
    std::string backup_name();
    void prune_backups() const;
    void write_banner(const char* text);
};

#include "log/Log_Impl_T_Banner.h"
#include "log/Log_Impl_T_Core.h"
#include "log/Log_Impl_T_Writers.h"
