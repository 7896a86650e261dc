// The front operations: one per message level, printf-style, narrow and wide.
//
//   log_inf(logger, "scanned %d files in %s", count, folder.c_str());
//   log_err_w(logger, L"cannot open %ls", name.c_str());
//
// Narrow formats are checked by the compiler's format attribute, wide ones by Log_Wide_Format
// (%ls for wide strings). A disabled level costs no formatting; ERR and WAN flush the file even
// then. Nothing happens while the logger's output is 0.
#pragma once

#include "log/Log_Format.h"
#include "log/Log_Impl_T.h"
#include "log/Log_Levels.h"
#include "log/Log_Line.h"
#include "log/Log_Wide_Format.h"

#include <cstdarg>
#include <cstdint>
#include <string>

namespace log_front {

template <class IO, class LOCK, class CFG>
void narrow(Log_Impl_T<IO, LOCK, CFG>* logger, std::uint32_t level, bool flush, const char* format,
            std::va_list args) {
    if (logger == nullptr || logger->config().output() == 0) {
        return;
    }
    // Most messages fit the small buffer; a longer one goes to the heap.
    char small[1024];
    std::string large;
    const char* text = "";
    if (logger->config().level() & level) {
        text = log_format(small, sizeof small, large, format, args);
    }
    logger->log_msg_i(nullptr, level, 0, text);
    if (flush) {
        logger->flush_output();
    }
}

// Unlike narrow, this is variadic itself, because the wide operations hold a parameter pack and
// not a va_list. The usual promotions apply on the way in: a float arrives as a double, a short as
// an int.
template <class IO, class LOCK, class CFG>
void wide(Log_Impl_T<IO, LOCK, CFG>* logger, std::uint32_t level, bool flush, const wchar_t* format, ...) {
    if (logger == nullptr || logger->config().output() == 0) {
        return;
    }
    std::wstring text;
    if (logger->config().level() & level) {
        std::va_list args;
        va_start(args, format);
        text = log_format_w(format, args);
        va_end(args);
    }
    // text owns the characters until the function ends; with the level disabled the pointer leads
    // to an empty string and is not null.
    logger->log_msg_i_w(nullptr, level, 0, text.c_str());
    if (flush) {
        logger->flush_output();
    }
}

} // namespace log_front

// The attribute counts the logger as parameter 1, so the format is 2 and the checked arguments
// start at 3; a parameter inserted before them shifts both numbers.
template <class IO, class LOCK, class CFG>
[[gnu::format(printf, 2, 3)]] void log_err(Log_Impl_T<IO, LOCK, CFG>* logger, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    log_front::narrow(logger, log_level_err, true, format, args);
    va_end(args);
}

template <class IO, class LOCK, class CFG>
[[gnu::format(printf, 2, 3)]] void log_wan(Log_Impl_T<IO, LOCK, CFG>* logger, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    log_front::narrow(logger, log_level_wan, true, format, args);
    va_end(args);
}

// Requests no flush, unlike log_err and log_wan; a caller that needs one after this line calls
// flush_output itself.
template <class IO, class LOCK, class CFG>
[[gnu::format(printf, 2, 3)]] void log_inf(Log_Impl_T<IO, LOCK, CFG>* logger, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    log_front::narrow(logger, log_level_inf, false, format, args);
    va_end(args);
}

template <class IO, class LOCK, class CFG>
[[gnu::format(printf, 2, 3)]] void log_vbs(Log_Impl_T<IO, LOCK, CFG>* logger, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    log_front::narrow(logger, log_level_vbs, false, format, args);
    va_end(args);
}

template <class IO, class LOCK, class CFG>
[[gnu::format(printf, 2, 3)]] void log_dbg(Log_Impl_T<IO, LOCK, CFG>* logger, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    log_front::narrow(logger, log_level_dbg, false, format, args);
    va_end(args);
}

// Arguments are taken by value, so arrays decay to pointers, and then pass through C varargs: a
// std::wstring has to be given as its c_str().
template <class IO, class LOCK, class CFG, class... Args>
void log_err_w(Log_Impl_T<IO, LOCK, CFG>* logger, Log_Wide_Format_For<Args...> format, Args... args) {
    log_front::wide(logger, log_level_err, true, format.c_str(), args...);
}

template <class IO, class LOCK, class CFG, class... Args>
void log_wan_w(Log_Impl_T<IO, LOCK, CFG>* logger, Log_Wide_Format_For<Args...> format, Args... args) {
    log_front::wide(logger, log_level_wan, true, format.c_str(), args...);
}

template <class IO, class LOCK, class CFG, class... Args>
void log_inf_w(Log_Impl_T<IO, LOCK, CFG>* logger, Log_Wide_Format_For<Args...> format, Args... args) {
    log_front::wide(logger, log_level_inf, false, format.c_str(), args...);
}

template <class IO, class LOCK, class CFG, class... Args>
void log_vbs_w(Log_Impl_T<IO, LOCK, CFG>* logger, Log_Wide_Format_For<Args...> format, Args... args) {
    log_front::wide(logger, log_level_vbs, false, format.c_str(), args...);
}

// The arguments are evaluated at the call even when this level is disabled; only the formatting is
// skipped, so costly ones need a test of config().level() first.
template <class IO, class LOCK, class CFG, class... Args>
void log_dbg_w(Log_Impl_T<IO, LOCK, CFG>* logger, Log_Wide_Format_For<Args...> format, Args... args) {
    log_front::wide(logger, log_level_dbg, false, format.c_str(), args...);
}
