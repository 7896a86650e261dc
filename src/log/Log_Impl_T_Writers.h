// Log_Impl_T: the message writers, which turn one message into one line and send it to the
// outputs the configuration selects, and the level names.
//
// A line is built on the calling thread without the lock; only the file section (size test,
// rollover, write, flush) runs under it.
#pragma once

#include "log/Log_Impl_T.h"
#include "log/Log_Levels.h"
#include "log/Log_Line.h"
#include "log/Log_Line_Buffer.h"
#include "log/Log_Lock_Guard.h"
#include "platform/DebugOutput.h"
#include "platform/MessageBox.h"
#include "platform/ProcessInfo.h"
#include "platform/StandardOutput.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>

namespace log_writers {

// Room a line needs beyond its text: more than every prefix field, the space and a line end.
inline constexpr std::size_t line_slack = 1024;

inline quarvel::platform::MessageIcon icon_for(unsigned level) {
    return level == log_level_err ? quarvel::platform::MessageIcon::error
                                  : quarvel::platform::MessageIcon::information;
}

// Whether a line of `length` characters would take the file past `maxsize`.
inline bool needs_rollover(std::int32_t size, std::size_t length, std::uint32_t maxsize) {
    return static_cast<std::int64_t>(size) + static_cast<std::int64_t>(length) >
           static_cast<std::int64_t>(maxsize);
}

} // namespace log_writers

// The file section of both writers, under the lock: the rollover test, the line in the width the
// charset asks for, the flush. Whatever the output
// throws ends here, named after the writer.
template <class IO, class LOCK, class CFG>
template <class Char>
void Log_Impl_T<IO, LOCK, CFG>::write_to_file(const Char* line, std::size_t length, const char* writer) {
    Log_Lock_Guard guard(mutex);
    try {
        if (log_writers::needs_rollover(io->size(), length, cfg.maxsize())) {
            rollover();
        }
        if constexpr (std::is_same_v<Char, char>) {
            if (cfg.charset() == log_charset_wide) {
                io->write_wide(to_wide(line).c_str());
            } else {
                io->write_text(line);
            }
        } else {
            if (cfg.charset() == log_charset_narrow) {
                io->write_text(to_narrow(line).c_str());
            } else {
                io->write_wide(line);
            }
        }
        if (cfg.flush()) {
            io->flush();
        }
    } catch (...) {
        std::fprintf(stdout, "\nLog_Impl_T<IO, LOCK, CFG>::%s catch exception CATCHED.\n", writer);
    }
}

template <class IO, class LOCK, class CFG>
int Log_Impl_T<IO, LOCK, CFG>::log_w(unsigned level, const wchar_t* text) {
    return log_msg_i_w(nullptr, level, 0, text);
}

template <class IO, class LOCK, class CFG>
int Log_Impl_T<IO, LOCK, CFG>::log(unsigned level, const char* text) {
    return log_msg_i(nullptr, level, 0, text);
}

template <class IO, class LOCK, class CFG>
int Log_Impl_T<IO, LOCK, CFG>::log_msg_i(const char* tag, unsigned level, unsigned style, const char* text) {
    reload_config();
    if (style == 0) {
        style = cfg.style();
    }
    const std::uint32_t output = cfg.output();
    if (output == 0 || (cfg.level() & level) == 0) {
        return 0;
    }
    if (text == nullptr) {
        text = "";
    }
    if (!cfg.accepts(text, tag)) {
        return 0;
    }

    char time[log_time_text_size];
    Log_Line_Fields<char> fields;
    if (log_style_has_time(style)) {
        fields.time = time_text(time, false, log_style_short_form(style));
    }
    if (style & log_style_level) {
        fields.level = level_name(level);
    }
    if (style & log_style_process) {
        fields.process_id = quarvel::platform::currentProcessId();
    }
    if (style & log_style_thread) {
        fields.thread_id = quarvel::platform::currentThreadId();
    }
    fields.tag = tag;
    // Sized to the message: the same line a full-sized buffer would give, without 80 KiB on the
    // calling thread's stack.
    const std::string_view message(text);
    Log_Line_Buffer<char> buffer(std::min(log_line_capacity, message.size() + log_writers::line_slack));
    const std::size_t length =
        log_build_line<char>(buffer.data(), buffer.size(), style, fields, message, false);
    const char* line = buffer.data();

    if ((output & log_output_file) && io != nullptr) {
        write_to_file(line, length, "log_msg_i");
    }
    if ((output & log_output_console) && (cfg.console_level() & level) != 0) {
        if (cfg.charset() == log_charset_wide) {
            quarvel::platform::writeStandardOutput(std::wstring_view(to_wide(line)));
        } else {
            quarvel::platform::writeStandardOutput(std::string_view(line, length));
        }
    }
    if (output & log_output_debugger) {
        quarvel::platform::writeDebugOutput(std::string_view(line, length));
    }
    if (output & log_output_message_box) {
        quarvel::platform::showMessageBox(cfg.title(), std::string_view(line, length),
                                          log_writers::icon_for(level));
    }
    return 0;
}

// The wide twin: no include/exclude test, its space always there, its length in wide characters.
template <class IO, class LOCK, class CFG>
int Log_Impl_T<IO, LOCK, CFG>::log_msg_i_w(const wchar_t* tag, unsigned level, unsigned style,
                                           const wchar_t* text) {
    reload_config();
    if (style == 0) {
        style = cfg.style();
    }
    const std::uint32_t output = cfg.output();
    if (output == 0 || (cfg.level() & level) == 0) {
        return 0;
    }
    const std::wstring_view message = text != nullptr ? std::wstring_view(text) : std::wstring_view();

    std::wstring time;
    std::wstring level_text;
    Log_Line_Fields<wchar_t> fields;
    if (log_style_has_time(style)) {
        char narrow[log_time_text_size];
        time = to_wide(time_text(narrow, false, log_style_short_form(style)));
        fields.time = time;
    }
    if (style & log_style_level) {
        level_text = to_wide(level_name(level));
        fields.level = level_text;
    }
    if (style & log_style_process) {
        fields.process_id = quarvel::platform::currentProcessId();
    }
    if (style & log_style_thread) {
        fields.thread_id = quarvel::platform::currentThreadId();
    }
    fields.tag = tag;
    // Sized to the message, as the narrow writer's: the same line a full-sized buffer would give,
    // without 80K wide characters on the calling thread's stack.
    Log_Line_Buffer<wchar_t> buffer(std::min(log_line_capacity, message.size() + log_writers::line_slack));
    const std::size_t length =
        log_build_line<wchar_t>(buffer.data(), buffer.size(), style, fields, message, true);
    const wchar_t* line = buffer.data();

    if ((output & log_output_file) && io != nullptr) {
        write_to_file(line, length, "log_msg_i_w");
    }
    if ((output & log_output_console) && (cfg.console_level() & level) != 0) {
        if (cfg.charset() == log_charset_narrow) {
            quarvel::platform::writeStandardOutput(std::string_view(to_narrow(line)));
        } else {
            quarvel::platform::writeStandardOutput(std::wstring_view(line, length));
        }
    }
    if (output & log_output_debugger) {
        quarvel::platform::writeDebugOutput(std::wstring_view(line, length));
    }
    if (output & log_output_message_box) {
        quarvel::platform::showMessageBox(std::wstring_view(L"Logger"), std::wstring_view(line, length),
                                          log_writers::icon_for(level));
    }
    return 0;
}

template <class IO, class LOCK, class CFG> const char* Log_Impl_T<IO, LOCK, CFG>::level_name(unsigned level) {
    return log_level_text(level);
}
