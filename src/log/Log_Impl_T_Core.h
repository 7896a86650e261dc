// Log_Impl_T: construction, open and close, the clock, reloading changed settings and the small
// slots.
#pragma once

#include "log/Log_Dir_Helpers.h"
#include "log/Log_File_Names.h"
#include "log/Log_Guid_Text.h"
#include "log/Log_Impl_T.h"
#include "log/Log_Lock_Guard.h"
#include "log/Log_Width.h"
#include "platform/Clock.h"
#include "platform/Console.h"
#include "platform/LocalTime.h"
#include "platform/LocaleName.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

// Lock names hold at most this many characters; the title part of the logger's lock name is cut
// so that the name keeps its GUID whole.
inline constexpr std::size_t log_lock_name_max = 251;

template <class IO, class LOCK, class CFG>
Log_Impl_T<IO, LOCK, CFG>::Log_Impl_T() : cfg("marn.log", "Running Information", 0) {}

template <class IO, class LOCK, class CFG> Log_Impl_T<IO, LOCK, CFG>::~Log_Impl_T() {
    close();
}

template <class IO, class LOCK, class CFG>
int Log_Impl_T<IO, LOCK, CFG>::open(const CFG* settings, Log_IO* output, int reserved) {
    close();
    if (output != nullptr && output->get_cfg() != nullptr) {
        cfg.assign_from(output->get_cfg());
    }
    if (settings != nullptr) {
        cfg = *settings;
    }
    // The anchor of the clock: kept over a reopen without settings, taken again for settings
    // that bring none.
    if (cfg.start_time() == 0) {
        cfg.set_start_time(static_cast<std::int64_t>(std::time(nullptr)));
        cfg.set_start_tick(quarvel::platform::tickCount());
    }

    if (const std::string locale = cfg.locale(); !locale.empty()) {
        if (locale == "null") {
            std::setlocale(LC_ALL, nullptr);
        } else if (locale == "empty") {
            std::setlocale(LC_ALL, "");
        } else if (locale != "skip") {
            std::setlocale(LC_ALL, quarvel::platform::nativeLocaleName(locale).c_str());
        }
    }

    if (output != nullptr && output->get_lock() != nullptr) {
        mutex = output->get_lock();
    } else {
        open_lock();
    }

    if (cfg.output() & log_output_file) {
        Log_Lock_Guard guard(mutex);
        if (output != nullptr) {
            io = output;
        } else {
            owned_io = std::make_unique<IO>();
            io = owned_io.get();
            io->set_lock(mutex);
            std::string directory;
            directory_of(directory, cfg.file(), '/');
            if (!directory.empty()) {
                ensure_directory(directory.c_str(), false, true); // a failure shows as the open's
            }
            if (const int rc = io->open(cfg.file(), mutex, cfg.mode(), reserved); rc != 0) {
                return rc;
            }
            if (cfg.head()) {
                write_header(true);
            }
            io->set_cfg(&cfg);
        }
    }

    if ((cfg.output() & log_output_console) && quarvel::platform::allocateConsole()) {
        console_allocated = true;
    }
    return 0;
}

// A lock of its own, named after the title and a fresh GUID so that no other logger shares it.
template <class IO, class LOCK, class CFG> void Log_Impl_T<IO, LOCK, CFG>::open_lock() {
    static constexpr std::string_view prefix = "Marn_Logger_Mutex_";
    static constexpr std::size_t guid_part = 37; // "_" and 36 characters of GUID text
    std::string title = cfg.title();
    std::replace(title.begin(), title.end(), ' ', '_');
    title.resize(std::min(title.size(), log_lock_name_max - guid_part - prefix.size()));
    const std::string base = std::string(prefix) + title;
    const std::string full = base + "_" + make_guid_text();

    owned_mutex = std::make_unique<LOCK>(); // kept also when the open fails: close deletes it
    mutex = owned_mutex.get();
    if (const int rc = mutex->open(full.c_str()); rc != 0) {
        std::printf("Log_Impl_T::open open lock name %s failed, error = %d.\n", base.c_str(), rc);
    }
}

template <class IO, class LOCK, class CFG> int Log_Impl_T<IO, LOCK, CFG>::close() {
    if (io != nullptr) {
        Log_Lock_Guard guard(mutex);
        if (owned_io != nullptr) { // a lent output is neither closed nor deleted
            if (cfg.head()) {
                write_trailer(true);
            }
            io->close();
            owned_io.reset();
            io = nullptr;
        }
    }
    release_lock();
    if (console_allocated) {
        quarvel::platform::releaseConsole();
    }
    return 0;
}

template <class IO, class LOCK, class CFG> void Log_Impl_T<IO, LOCK, CFG>::release_lock() {
    if (owned_mutex != nullptr) { // a lent lock is left alone
        owned_mutex->close(0);
        owned_mutex.reset();
        mutex = nullptr;
    }
}

template <class IO, class LOCK, class CFG> int Log_Impl_T<IO, LOCK, CFG>::lock(int timeout_ms) {
    return mutex != nullptr ? mutex->lock(timeout_ms) : -1;
}

template <class IO, class LOCK, class CFG> int Log_Impl_T<IO, LOCK, CFG>::unlock() {
    return mutex != nullptr ? mutex->unlock() : -1;
}

template <class IO, class LOCK, class CFG>
int Log_Impl_T<IO, LOCK, CFG>::write_raw(const void* bytes, int length) {
    if (length < 0 || (bytes == nullptr && length > 0)) {
        return -1;
    }
    Log_Lock_Guard guard(mutex);
    if (io == nullptr) {
        return -1;
    }
    return io->write(bytes, static_cast<std::size_t>(length));
}

template <class IO, class LOCK, class CFG> void Log_Impl_T<IO, LOCK, CFG>::write_separator(char c) {
    if (io == nullptr || io->stream() == nullptr) {
        return;
    }
    const std::string line(80, c);
    Log_Lock_Guard guard(mutex);
    if (cfg.charset() == log_charset_wide) {
        io->write_wide(to_wide(line.c_str()).c_str());
        io->write_wide(L"\n");
    } else {
        io->write_text(line.c_str());
        io->write_text("\n");
    }
    io->flush();
}

template <class IO, class LOCK, class CFG>
char* Log_Impl_T<IO, LOCK, CFG>::subject_name(int subject, char* buffer, int size) {
    if (buffer != nullptr && size > 8) {
        std::snprintf(buffer, static_cast<std::size_t>(size), "%8x", static_cast<unsigned>(subject));
    }
    return buffer;
}

template <class IO, class LOCK, class CFG> int Log_Impl_T<IO, LOCK, CFG>::encode(char*, int length) {
    return length;
}

template <class IO, class LOCK, class CFG> bool Log_Impl_T<IO, LOCK, CFG>::accept_all(int) {
    return true;
}

template <class IO, class LOCK, class CFG> bool Log_Impl_T<IO, LOCK, CFG>::subject_enabled(int subject) {
    if (subject >= 32) {
        return true;
    }
    return ((cfg.subjects() >> (static_cast<unsigned>(subject) & 31u)) & 1u) != 0;
}

template <class IO, class LOCK, class CFG>
char* Log_Impl_T<IO, LOCK, CFG>::time_text(char* buffer, bool file_form, bool short_form) {
    if (buffer == nullptr) {
        return buffer;
    }
    static constexpr std::int64_t wrap_ms = std::int64_t{1} << 32;
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    const std::uint32_t tick = quarvel::platform::tickCount();
    const std::int64_t start = cfg.start_time();
    std::int64_t seconds = now;
    std::int64_t ms = tick % 1000;
    if (now >= start && cfg.start_tick() != 0) {
        const std::uint32_t since_anchor = tick - cfg.start_tick(); // modulo 2^32
        // The tick count says where in its 49.7-day cycle the clock is; the wall clock only says
        // how many whole cycles have passed since the anchor. A cycle counts once the wall clock
        // has run all of it beyond the tick count's place, so a wall clock that is ahead (set
        // forward, or running while the tick count slept) by less than a cycle never moves the
        // times. The slack covers the whole seconds of the wall clock and of the anchor.
        static constexpr std::int64_t slack_ms = 2000;
        const std::int64_t wall_ms = (now - start) * 1000;
        const std::int64_t cycles = std::max<std::int64_t>(0, (wall_ms + slack_ms - since_anchor) / wrap_ms);
        const std::int64_t elapsed = cycles * wrap_ms + since_anchor;
        seconds = start + elapsed / 1000;
        ms = elapsed % 1000;
    }
    std::tm local{};
    static_cast<void>(quarvel::platform::localTime(seconds, local)); // all zero when it cannot be had

    // strftime runs once per local second, thread and form: lines of one second share its text.
    // The key is the local time itself, so a change of time zone shows at once.
    struct Formatted {
        bool valid = false;
        std::tm local{};
        std::size_t length = 0;
        char text[log_time_text_size];
    };
    thread_local Formatted formatted[3];
    Formatted& cached = formatted[file_form ? 0 : short_form ? 1 : 2];
    if (!cached.valid || cached.local.tm_sec != local.tm_sec || cached.local.tm_min != local.tm_min ||
        cached.local.tm_hour != local.tm_hour || cached.local.tm_mday != local.tm_mday ||
        cached.local.tm_mon != local.tm_mon || cached.local.tm_year != local.tm_year) {
        const char* format = file_form ? "%Y-%m-%d_%H-%M-%S" : short_form ? "%H:%M:%S" : "%y/%m/%d-%H:%M:%S";
        cached.length = std::strftime(cached.text, 128, format, &local);
        cached.text[cached.length] = '\0';
        cached.local = local;
        cached.valid = true;
    }
    std::size_t length = cached.length;
    std::memcpy(buffer, cached.text, length + 1);
    if (!file_form) {
        // " %03d": ms is below 1000.
        buffer[length++] = ' ';
        buffer[length++] = static_cast<char>('0' + ms / 100);
        buffer[length++] = static_cast<char>('0' + ms / 10 % 10);
        buffer[length++] = static_cast<char>('0' + ms % 10);
        buffer[length] = '\0';
    }
    return buffer;
}

template <class IO, class LOCK, class CFG> int Log_Impl_T<IO, LOCK, CFG>::reload_config() {
    const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
    if (now - last_reload_check.load(std::memory_order_relaxed) <= 10) {
        return 0;
    }
    {
        Log_Lock_Guard guard(mutex);
        if (cfg.config_changed()) {
            CFG fresh = cfg;
            fresh.load(nullptr, nullptr);
            // Only what changed is written: writers read these fields without the lock.
            if (fresh.output() != cfg.output()) {
                cfg.set_output(fresh.output());
            }
            if (fresh.level() != cfg.level() || fresh.level() != cfg.console_level()) {
                cfg.set_level(fresh.level());
            }
            if (fresh.flush() != cfg.flush()) {
                cfg.set_flush(fresh.flush());
            }
            if (fresh.style() != cfg.style()) {
                cfg.set_style(fresh.style());
            }
        }
    }
    last_reload_check.store(now, std::memory_order_relaxed);
    return 0;
}

template <class IO, class LOCK, class CFG> void Log_Impl_T<IO, LOCK, CFG>::flush_output() {
    Log_Lock_Guard guard(mutex);
    if (io != nullptr) {
        io->flush();
    }
}

template <class IO, class LOCK, class CFG> std::string Log_Impl_T<IO, LOCK, CFG>::make_guid_text() {
    return log_guid_text();
}

template <class IO, class LOCK, class CFG> std::wstring Log_Impl_T<IO, LOCK, CFG>::to_wide(const char* text) {
    return log_to_wide(text);
}

template <class IO, class LOCK, class CFG>
std::string Log_Impl_T<IO, LOCK, CFG>::to_narrow(const wchar_t* text) {
    return log_to_narrow(text);
}
