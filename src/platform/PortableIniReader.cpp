// The profile reader's rules: the file's bytes come through readFileBytes, the rest is plain text
// work.
#include "platform/PortableIniReader.h"

#include "platform/AsciiText.h"
#include "platform/Drives.h"
#include "platform/FileStatus.h"
#include "platform/TextFile.h"
#include "platform/WideText.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstring>
#include <optional>

namespace quarvel::platform {
namespace {

// Blanks as the profile reader sees them: the C blanks and Ctrl-Z, the old end-of-file mark.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1A';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A name or a value of the file loses the blanks around it on its line, then ends at its first
// NUL, as a C string does: in "k=x <NUL>y" the value is "x ".
std::string_view entryText(std::string_view text) {
    const std::string_view kept = trimmed(text);
    return kept.substr(0, kept.find('\0'));
}

// A section or key name the caller gives: a C string without its blanks.
std::string_view wantedName(std::string_view text) {
    return trimmed(text.substr(0, text.find('\0')));
}

// Names fold ASCII letters only, whatever the C library's locale says.
bool sameName(std::string_view a, std::string_view b) {
    return equalsIgnoringAsciiCase(a, b);
}

std::string_view withoutQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

constexpr char32_t kReplacement = 0xFFFD;

bool isSurrogate(char32_t c) {
    return c >= 0xD800 && c < 0xE000;
}

// UTF-16LE code units (after the byte-order mark) as characters; a lone surrogate stays as it is
// (it has no narrow form) and an odd last byte is dropped.
std::u32string fromUtf16(std::string_view bytes) {
    std::u32string text;
    text.reserve(bytes.size() / 2);
    auto unitAt = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]) |
                                     static_cast<unsigned char>(bytes[i + 1]) << 8);
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                text += 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
                continue;
            }
        }
        text += unit;
    }
    return text;
}

// UTF-8 (after the byte-order mark) as characters; every byte that does not belong to a
// well-formed character (overlong forms and surrogates included) is U+FFFD.
std::u32string fromUtf8(std::string_view bytes) {
    std::u32string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = lead < 0x80                   ? 1
                                   : lead >= 0xC2 && lead < 0xE0 ? 2
                                   : lead >= 0xE0 && lead < 0xF0 ? 3
                                   : lead >= 0xF0 && lead < 0xF5 ? 4
                                                                 : 0;
        char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool wellFormed = length != 0 && i + length <= bytes.size();
        for (std::size_t k = 1; wellFormed && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            wellFormed = (next & 0xC0) == 0x80;
            c = c << 6 | (next & 0x3F);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!wellFormed || c < least[length] || c > 0x10FFFF || isSurrogate(c)) {
            text += kReplacement;
            ++i;
            continue;
        }
        text += c;
        i += length;
    }
    return text;
}

void appendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Characters in the narrow form the caller reads: the multibyte form of the current locale, or
// UTF-8 under the "C" locale, which has no form for anything beyond ASCII (as the system's file
// names and texts are UTF-8). A character the form cannot hold becomes '?'.
std::string toNarrowForm(std::u32string_view text) {
    const char* const locale = std::setlocale(LC_CTYPE, nullptr);
    if (locale == nullptr || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0) {
        std::string out;
        out.reserve(text.size());
        for (const char32_t c : text) {
            if (isSurrogate(c)) {
                out += '?';
            } else {
                appendUtf8(c, out);
            }
        }
        return out;
    }
    // One character at a time: a character beyond U+FFFF is two wide units where wchar_t has 16
    // bits, and one '?' when the form cannot hold it, as anywhere else.
    std::string out;
    out.reserve(text.size());
    std::wstring wide;
    std::string bytes;
    for (const char32_t c : text) {
        wide.clear();
        if (sizeof(wchar_t) == 2 && c >= 0x10000) {
            wide += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            wide += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<wchar_t>(c);
        }
        bytes.clear();
        if (!isSurrogate(c) && appendMultibyteExactly(wide, bytes)) {
            out += bytes;
        } else {
            out += '?';
        }
    }
    return out;
}

// The file's text in the narrow form; nothing when it cannot be read (missing, a folder, ...).
// A file with a byte-order mark (UTF-16LE or UTF-8) is decoded and turned into the narrow form;
// any other file is taken as the narrow form already, byte for byte.
Result<std::string> readContent(std::string_view file) {
    Result<std::string> read = readFileBytes(file);
    if (!read) {
        return read;
    }
    const std::string_view bytes = *read;
    if (bytes.starts_with("\xFF\xFE")) {
        return toNarrowForm(fromUtf16(bytes.substr(2)));
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return toNarrowForm(fromUtf8(bytes.substr(3)));
    }
    return read;
}

// A file that is not there, in a folder that is, reads as an empty one; any other file that
// cannot be read (a folder, one in a missing folder, no name at all) is not opened at all.
bool isMissingFromItsFolder(std::string_view file, const Error& error) {
    if (file.empty() || !error.notFound()) {
        return false;
    }
    const std::size_t cut = file.find_last_of("/\\");
    if (cut != std::string_view::npos) {
        return isFolder(file.substr(0, cut + 1));
    }
    return isFolder(isDriveForm(file) ? std::string(file.substr(0, 2)) + "\\" : std::string("."));
}

// The raw value of the first matching key in the first matching section. Nothing when the key
// is missing or its first occurrence has no '=' (both give the default).
std::optional<std::string_view> findValue(std::string_view content, std::string_view section,
                                          std::string_view key) {
    const std::string_view wantedSection = wantedName(section);
    const std::string_view wantedKey = wantedName(key);
    // Lines before the first header form the section "", which always comes first.
    bool inSection = wantedSection.empty();
    while (!content.empty()) {
        // LF, CR LF and a lone CR end a line; the empty line inside CR LF is skipped below.
        const std::size_t end = content.find_first_of("\r\n");
        const std::string_view line = trimmed(content.substr(0, end));
        content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            const std::size_t close = line.rfind(']');
            if (close != std::string_view::npos) {
                if (inSection) {
                    return std::nullopt; // only the first matching section is searched
                }
                inSection = sameName(entryText(line.substr(1, close - 1)), wantedSection);
                continue;
            }
        }
        if (!inSection) {
            continue;
        }
        const std::size_t equals = line.find('=');
        if (sameName(entryText(line.substr(0, equals)), wantedKey)) {
            if (equals == std::string_view::npos) {
                return std::nullopt;
            }
            return entryText(line.substr(equals + 1));
        }
    }
    return std::nullopt;
}

} // namespace

std::string readIniStringPortably(std::string_view file, std::string_view section, std::string_view key,
                                  std::string_view defaultValue, std::size_t bufferSize) {
    if (bufferSize == 0) {
        return {};
    }
    const Result<std::string> content = readContent(file);
    std::string result;
    if (const std::optional<std::string_view> value =
            content ? findValue(*content, section, key) : std::nullopt) {
        result = withoutQuotes(*value);
    } else {
        // The default is a C string that loses its trailing spaces (only those); it is unquoted
        // as a value is when the file was opened, or would be made, but not when it could not be.
        std::string_view fallback = defaultValue.substr(0, defaultValue.find('\0'));
        while (!fallback.empty() && fallback.back() == ' ') {
            fallback.remove_suffix(1);
        }
        result =
            content || isMissingFromItsFolder(file, content.error()) ? withoutQuotes(fallback) : fallback;
    }
    if (result.size() > bufferSize - 1) {
        result.resize(bufferSize - 1);
    }
    return result;
}

} // namespace quarvel::platform
