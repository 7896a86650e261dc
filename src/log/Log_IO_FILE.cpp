#include "log/Log_IO_FILE.h"

#include "platform/AsciiText.h"
#include "platform/FileCopy.h"
#include "platform/WideText.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cwchar>
#include <limits>
#include <string>
#include <string_view>

using quarvel::platform::SharedFile;

namespace {

const char* open_mode_text(int mode) {
    switch (mode) {
    case 1:
        return "a+b";
    case 2:
        return "wt";
    case 3:
        return "wb";
    default:
        return "a+t";
    }
}

// UTF-16LE code units of text, as a 16-bit wide character build stores it; false at a value
// that is no Unicode code point (out then holds the characters before it).
bool to_utf16le(const wchar_t* text, std::string& out) {
    const auto unit = [&out](std::uint32_t u) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    };
    for (const wchar_t* p = text; *p != L'\0'; ++p) {
        const auto c = static_cast<std::uint32_t>(*p);
        if (c <= 0xFFFF) {
            unit(c);
        } else if (c <= 0x10FFFF) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

Log_IO_FILE::~Log_IO_FILE() {
    close();
}

int Log_IO_FILE::open(const char* name, Log_Mutex* lock, int mode, int) {
    if (name == nullptr) {
        return EINVAL;
    }
    // Every write appends at the end of the file, whatever another handle appended meanwhile.
    auto file = SharedFile::open(name, open_mode_text(mode), true);
    if (!file) {
        return file.error().code;
    }
    std::FILE* stream = file->stream();
    if (mode == 0 && std::fseek(stream, 0, SEEK_END) == 0 && std::ftell(stream) > 0) {
        // End an unfinished last line, so that the first new line does not continue it.
        if (std::fseek(stream, -1, SEEK_END) == 0) {
            const int last = std::fgetc(stream);
            std::fseek(stream, 0, SEEK_END);
            if (last != EOF && last != '\n') {
                std::fputc('\n', stream);
            }
        }
    }
    std::fseek(stream, 0, SEEK_END);
    m_file = std::move(*file);
    m_lock = lock;
    m_name = name;
    return 0;
}

int Log_IO_FILE::close() {
    m_file.reset();
    return 0;
}

int Log_IO_FILE::write(const void* bytes, std::size_t length) {
    if (!m_file || bytes == nullptr || length == 0) {
        return 0;
    }
    if (!m_file->writeWhole(bytes, length)) {
        return 0;
    }
    return static_cast<int>(std::min<std::size_t>(length, INT_MAX));
}

int Log_IO_FILE::write_wide(const wchar_t* text) {
    if (!m_file) {
        return 0;
    }
    if (text == nullptr) {
        return EOF;
    }
    // The stream stays byte oriented: wide text is converted here, not by the C library.
    std::string bytes;
    const bool converted =
        m_file->isText() ? quarvel::platform::appendMultibyteExactly(text, bytes) : to_utf16le(text, bytes);
    if (!m_file->writeWhole(bytes.data(), bytes.size())) {
        return EOF;
    }
    return converted ? 0 : EOF;
}

int Log_IO_FILE::write_text(const char* text) {
    if (!m_file) {
        return 0;
    }
    if (text == nullptr) {
        return EOF;
    }
    return m_file->writeWhole(text, std::strlen(text)) ? 0 : EOF;
}

int Log_IO_FILE::truncate() {
    if (!m_file) {
        return -1;
    }
    const auto truncated = m_file->truncate();
    return truncated ? 0 : truncated.error().code;
}

void Log_IO_FILE::flush() {
    if (m_file) {
        static_cast<void>(m_file->flush());
    }
}

std::int32_t Log_IO_FILE::size() {
    if (!m_file) {
        return 0;
    }
    const auto length = m_file->size();
    if (!length) {
        return -1;
    }
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(*length, std::numeric_limits<std::int32_t>::max()));
}

int Log_IO_FILE::backup_and_truncate(const char* target) {
    if (target == nullptr) {
        return EINVAL;
    }
    if (!quarvel::platform::equalsIgnoringAsciiCase(target, m_name)) {
        if (m_file) {
            static_cast<void>(m_file->flush()); // the copy holds every line written so far
        }
        if (const auto copied = quarvel::platform::copyFile(m_name, target); !copied) {
            return copied.error().code;
        }
    }
    if (m_file) {
        std::rewind(m_file->stream());
        if (const auto truncated = m_file->truncate(); !truncated) {
            return truncated.error().code;
        }
    }
    return 0;
}
