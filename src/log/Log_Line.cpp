/*
 * Assembles one log line in the caller's buffer, front to back and without allocating.
 * log_build_line appends the prefix fields the style asks for, then the text and the line end,
 * through a Line_Writer that tracks the length and drops what does not fit. The terminator is
 * written last, so the buffer is not a valid C string before that. Calls share no state, so
 * threads can build lines at the same time in separate buffers.
 */
#include "log/Log_Line.h"

#include <algorithm>
#include <string>

namespace {

// Appends to a fixed buffer; everything past the capacity (less the terminator) is dropped.
template <class CHAR> class Line_Writer {
public:
    // Capacity must be at least 1: with 0 the subtraction would wrap to a huge limit, so
    // log_build_line returns before it creates a writer.
    Line_Writer(CHAR* line, std::size_t capacity) : m_line(line), m_limit(capacity - 1) {}

    std::size_t length() const { return m_length; }
    std::size_t room() const { return m_limit - m_length; }
    CHAR last() const { return m_line[m_length - 1]; }

    void put(CHAR c) {
        if (m_length < m_limit) {
            m_line[m_length++] = c;
        }
    }
    void put(std::basic_string_view<CHAR> text) {
        const std::size_t n = std::min(text.size(), room());
        std::char_traits<CHAR>::copy(m_line + m_length, text.data(), n);
        m_length += n;
    }
    // One bracketed prefix field, its content cut to what the field buffer holds.
    void field(std::basic_string_view<CHAR> content) {
        put(CHAR('['));
        // At most 197 characters of content, 199 with the brackets.
        put(content.substr(0, log_field_capacity - 3));
        put(CHAR(']'));
    }
    // "[Px%04x]" and "[Tx%04x]": lower-case hexadecimal, at least four digits.
    void id_field(CHAR kind, std::uint32_t id) {
        CHAR digits[8];
        std::size_t n = 0;
        // Digits come out lowest first, so 0x1a2b is stored as b, 2, a, 1 and written in reverse
        // below. Testing after the step gives id 0 one digit, which padding turns into 0000.
        do {
            digits[n++] = CHAR("0123456789abcdef"[id & 0xF]);
            id >>= 4;
        } while (id != 0);
        put(CHAR('['));
        put(kind);
        put(CHAR('x'));
        for (std::size_t pad = n; pad < 4; ++pad) {
            put(CHAR('0'));
        }
        while (n > 0) {
            put(digits[--n]);
        }
        put(CHAR(']'));
    }
    // "[%-8.8s]": exactly eight characters, cut or padded with spaces on the right.
    void tag_field(const CHAR* tag) {
        put(CHAR('['));
        std::size_t n = 0;
        // Stops at the terminator, so a short tag is not read past its end, and a tag of eight
        // characters needs no terminator.
        for (; n < 8 && tag[n] != CHAR(0); ++n) {
            put(tag[n]);
        }
        for (; n < 8; ++n) {
            put(CHAR(' '));
        }
        put(CHAR(']'));
    }
    void terminate() { m_line[m_length] = CHAR(0); }
    void drop_last() { --m_length; }

private:
    CHAR* m_line;
    std::size_t m_limit;
    std::size_t m_length = 0;
};

template <class CHAR> bool is_line_end(CHAR c) {
    return c == CHAR('\n') || c == CHAR('\r');
}

} // namespace

template <class CHAR>
std::size_t log_build_line(CHAR* line, std::size_t capacity, std::uint32_t style,
                           const Log_Line_Fields<CHAR>& fields, std::basic_string_view<CHAR> text,
                           bool space_always) {
    if (capacity == 0) {
        return 0;
    }
    Line_Writer<CHAR> out(line, capacity);
    if (log_style_has_time(style)) {
        out.field(fields.time);
    }
    if (style & log_style_level) {
        out.field(fields.level);
    }
    if (style & log_style_process) {
        out.id_field(CHAR('P'), fields.process_id);
    }
    if (style & log_style_thread) {
        out.id_field(CHAR('T'), fields.thread_id);
    }
    if ((style & log_style_tag) && fields.tag != nullptr) {
        out.tag_field(fields.tag);
    }
    if (space_always || out.length() > 0) {
        out.put(CHAR(' '));
    }
    out.put(text);
    // The length is tested first because last() reads the character before the end, which an empty
    // line lacks.
    if ((style & log_style_line_end) && (out.length() == 0 || !is_line_end(out.last()))) {
        // With capacity 8, the text "abcdefg" fills all 7 places and becomes "abcdef\n". With
        // capacity 1 nothing can be dropped and the line stays empty.
        if (out.room() == 0 && out.length() > 0) {
            out.drop_last(); // a cut text: its last character gives way to the line end
        }
        out.put(CHAR('\n'));
    }
    out.terminate();
    return out.length();
}

template std::size_t log_build_line<char>(char*, std::size_t, std::uint32_t, const Log_Line_Fields<char>&,
                                          std::string_view, bool);
template std::size_t log_build_line<wchar_t>(wchar_t*, std::size_t, std::uint32_t,
                                             const Log_Line_Fields<wchar_t>&, std::wstring_view, bool);
