// A wide printf format checked against its arguments while compiling, as the format attribute
// checks narrow formats (the compiler has no such check for wchar_t formats).
//
//   log_inf_w(logger, L"%ls has %d lines", name.c_str(), count);   // compiles
//   log_inf_w(logger, L"%s", name.c_str());    // does not: %s takes a narrow string here
//
// The conversions are those of the C library's wide formatting on this system: %ls and %S take
// wide strings, %s narrow ones; %n is refused. The format must be a literal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <type_traits>

namespace log_wide_format {

// What an argument is once passed through "...".
enum class Arg { int4, int8, floating, long_floating, narrow_text, wide_text, pointer, other };

template <class T> consteval Arg kind_of() {
    using D = std::remove_cv_t<std::decay_t<T>>;
    if constexpr (std::is_same_v<D, std::nullptr_t>) {
        return Arg::pointer;
    } else if constexpr (std::is_pointer_v<D>) {
        using P = std::remove_cv_t<std::remove_pointer_t<D>>;
        if constexpr (std::is_same_v<P, char> || std::is_same_v<P, signed char> ||
                      std::is_same_v<P, unsigned char>) {
            return Arg::narrow_text;
        } else if constexpr (std::is_same_v<P, wchar_t>) {
            return Arg::wide_text;
        } else {
            return Arg::pointer;
        }
    } else if constexpr (std::is_enum_v<D>) {
        if constexpr (std::is_convertible_v<D, std::underlying_type_t<D>>) {
            return kind_of<std::underlying_type_t<D>>();
        } else {
            return Arg::other; // scoped enumerations do not pass through "..."
        }
    } else if constexpr (std::is_integral_v<D>) {
        using Promoted = decltype(+D{});
        return sizeof(Promoted) == 4 ? Arg::int4 : sizeof(Promoted) == 8 ? Arg::int8 : Arg::other;
    } else if constexpr (std::is_same_v<D, float> || std::is_same_v<D, double>) {
        return Arg::floating;
    } else if constexpr (std::is_same_v<D, long double>) {
        return Arg::long_floating;
    } else {
        return Arg::other;
    }
}

// Not constexpr: reaching one while checking a format stops the compilation, and the
// diagnostic names the fault.
void format_has_more_conversions_than_arguments();
void format_has_fewer_conversions_than_arguments();
void argument_does_not_match_its_conversion();
void format_uses_unknown_conversion();
void format_uses_percent_n();

constexpr Arg integer_of_size(std::size_t size) {
    return size == 4 ? Arg::int4 : Arg::int8;
}

consteval bool is_digit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

template <std::size_t N> consteval void check(const wchar_t* format, const Arg (&args)[N]) {
    std::size_t next = 0;
    auto take = [&](bool (*fits)(Arg)) {
        if (next >= N) {
            format_has_more_conversions_than_arguments();
        }
        if (!fits(args[next++])) {
            argument_does_not_match_its_conversion();
        }
    };
    for (std::size_t i = 0; format[i] != L'\0'; ++i) {
        if (format[i] != L'%') {
            continue;
        }
        ++i;
        if (format[i] == L'%') {
            continue;
        }
        while (format[i] == L'-' || format[i] == L'+' || format[i] == L' ' || format[i] == L'#' ||
               format[i] == L'0' || format[i] == L'\'') {
            ++i;
        }
        if (format[i] == L'*') {
            take([](Arg a) { return a == Arg::int4; });
            ++i;
        }
        while (is_digit(format[i])) {
            ++i;
        }
        if (format[i] == L'.') {
            ++i;
            if (format[i] == L'*') {
                take([](Arg a) { return a == Arg::int4; });
                ++i;
            }
            while (is_digit(format[i])) {
                ++i;
            }
        }
        std::size_t size = sizeof(int); // of the integer the conversion reads
        bool wide = false;              // l on c and s
        bool long_double = false;
        switch (format[i]) {
        case L'h':
            i += format[i + 1] == L'h' ? 2 : 1;
            break;
        case L'l':
            if (format[i + 1] == L'l') {
                size = sizeof(long long);
                i += 2;
            } else {
                size = sizeof(long);
                wide = true;
                ++i;
            }
            break;
        case L'q':
            size = sizeof(long long);
            ++i;
            break;
        case L'L':
            long_double = true;
            ++i;
            break;
        case L'j':
            size = sizeof(std::intmax_t);
            ++i;
            break;
        case L'z':
            size = sizeof(std::size_t);
            ++i;
            break;
        case L't':
            size = sizeof(std::ptrdiff_t);
            ++i;
            break;
        default:
            break;
        }
        switch (format[i]) {
        case L'd':
        case L'i':
        case L'o':
        case L'u':
        case L'x':
        case L'X':
            if (integer_of_size(size) == Arg::int4) {
                take([](Arg a) { return a == Arg::int4; });
            } else {
                take([](Arg a) { return a == Arg::int8; });
            }
            break;
        case L'c':
        case L'C': // a character: int, or wint_t with l
            take([](Arg a) { return a == Arg::int4; });
            break;
        case L's':
            if (wide) {
                take([](Arg a) { return a == Arg::wide_text; });
            } else {
                take([](Arg a) { return a == Arg::narrow_text; });
            }
            break;
        case L'S':
            take([](Arg a) { return a == Arg::wide_text; });
            break;
        case L'p':
            take([](Arg a) { return a == Arg::pointer || a == Arg::narrow_text || a == Arg::wide_text; });
            break;
        case L'f':
        case L'F':
        case L'e':
        case L'E':
        case L'g':
        case L'G':
        case L'a':
        case L'A':
            if (long_double) {
                take([](Arg a) { return a == Arg::long_floating; });
            } else {
                take([](Arg a) { return a == Arg::floating; });
            }
            break;
        case L'n':
            format_uses_percent_n();
            break;
        default:
            format_uses_unknown_conversion();
        }
        if (format[i] == L'\0') {
            break;
        }
    }
    if (next != N) {
        format_has_fewer_conversions_than_arguments();
    }
}

} // namespace log_wide_format

// A wide format literal, checked against the argument types Args.
template <class... Args> class Log_Wide_Format {
public:
    template <std::size_t N> consteval Log_Wide_Format(const wchar_t (&format)[N]) : m_text(format) {
        if constexpr (sizeof...(Args) == 0) {
            const log_wide_format::Arg none[1] = {log_wide_format::Arg::other};
            check_empty(format, none);
        } else {
            const log_wide_format::Arg args[] = {log_wide_format::kind_of<Args>()...};
            log_wide_format::check(format, args);
        }
    }

    const wchar_t* c_str() const { return m_text; }

private:
    // No arguments: the format may hold nothing but "%%".
    static consteval void check_empty(const wchar_t* format, const log_wide_format::Arg (&)[1]) {
        for (std::size_t i = 0; format[i] != L'\0'; ++i) {
            if (format[i] != L'%') {
                continue;
            }
            if (format[i + 1] != L'%') {
                log_wide_format::format_has_more_conversions_than_arguments();
            }
            ++i;
        }
    }

    const wchar_t* m_text;
};

// The parameter type of a front operation's format: Args are deduced from the arguments alone.
template <class... Args> using Log_Wide_Format_For = Log_Wide_Format<std::type_identity_t<Args>...>;
