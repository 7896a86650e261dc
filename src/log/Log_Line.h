// The layout of one log line: prefix fields chosen by the style bits, a space, the text and,
// when asked for, a line end.
//
//   style 255, level 8:  [25/12/22-15:53:17 042][INF][Px1a2b][Tx1a2c] text\n
//   style 61:            [15:53:17 042][INF][Tx1a2c] text\n
//   style 256:           text           (the wide writer: " text")
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr std::uint32_t log_style_short_time = 0x01;
inline constexpr std::uint32_t log_style_long_time = 0x02; // wins over the short form
inline constexpr std::uint32_t log_style_level = 0x04;
inline constexpr std::uint32_t log_style_thread = 0x08;
inline constexpr std::uint32_t log_style_line_end = 0x10; // add "\n" unless the line ends in one
inline constexpr std::uint32_t log_style_tag = 0x20;
inline constexpr std::uint32_t log_style_process = 0x40;
inline constexpr std::uint32_t log_style_plain = 0x100; // no prefix; exactly 256 also drops banners

// Characters of a line, its terminator included; a longer message is cut to fit.
inline constexpr std::size_t log_line_capacity = 81920;
// Characters of one prefix field, its terminator included.
inline constexpr std::size_t log_field_capacity = 200;

// Whether a style shows a time field, and in which form.
constexpr bool log_style_has_time(std::uint32_t style) {
    return (style & (log_style_short_time | log_style_long_time)) != 0;
}
constexpr bool log_style_short_form(std::uint32_t style) {
    return (style & log_style_long_time) == 0;
}

// The pieces of a line's prefix. Fields whose style bit is clear are not read.
template <class CHAR> struct Log_Line_Fields {
    std::basic_string_view<CHAR> time;  // the clock in the form the style asks for
    std::basic_string_view<CHAR> level; // the level's name
    std::uint32_t process_id = 0;
    std::uint32_t thread_id = 0;
    const CHAR* tag = nullptr; // none when null
};

// Builds the line into `line` (capacity characters, terminator included) and returns its length.
// The fields follow each other without gaps; a space separates them from the text when any was
// written, or always with `space_always`. A text that does not fit is cut where the capacity
// ends; the prefix stays whole and the line still ends as style 0x10 asks.
template <class CHAR>
std::size_t log_build_line(CHAR* line, std::size_t capacity, std::uint32_t style,
                           const Log_Line_Fields<CHAR>& fields, std::basic_string_view<CHAR> text,
                           bool space_always);

extern template std::size_t log_build_line<char>(char*, std::size_t, std::uint32_t,
                                                 const Log_Line_Fields<char>&, std::string_view, bool);
extern template std::size_t log_build_line<wchar_t>(wchar_t*, std::size_t, std::uint32_t,
                                                    const Log_Line_Fields<wchar_t>&, std::wstring_view, bool);
