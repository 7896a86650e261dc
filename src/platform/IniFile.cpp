// The profile reader: the file's bytes come through InputFile, the rest is plain text work.
#include "platform/IniFile.h"

#include "platform/InputFile.h"
#include "platform/WideText.h"

#include <algorithm>
#include <array>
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

// A name or a value ends at its first NUL, as a C string does, and loses its blanks.
std::string_view entryText(std::string_view text) {
    return trimmed(text.substr(0, text.find('\0')));
}

// Names fold ASCII letters only, whatever the C library's locale says.
char folded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return folded(x) == folded(y); });
}

std::string_view withoutQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// UTF-16LE code units (after the byte-order mark) in the narrow form; an odd last byte is dropped.
std::string narrowFromUtf16(std::string_view bytes) {
    std::wstring wide;
    wide.reserve(bytes.size() / 2);
    auto unitAt = [&](std::size_t i) {
        return static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                     static_cast<unsigned char>(bytes[i + 1]) << 8);
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = unitAt(i);
        if constexpr (sizeof(wchar_t) >= 4) {
            if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
                const char16_t low = unitAt(i + 2);
                if (low >= 0xDC00 && low < 0xE000) {
                    wide += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                    i += 2;
                    continue;
                }
            }
        }
        wide += static_cast<wchar_t>(unit); // a lone surrogate turns into '?' below
    }
    return toMultibyte(wide);
}

// The file's text in the narrow form; nothing when it cannot be read (missing, a folder, ...).
std::optional<std::string> readContent(std::string_view file) {
    InputFile in(file);
    if (!in.isOpen()) {
        return std::nullopt;
    }
    std::string bytes;
    std::array<char, 4096> chunk;
    for (;;) {
        const std::optional<std::size_t> got = in.read(chunk.data(), chunk.size());
        if (!got) {
            return std::nullopt;
        }
        if (*got == 0) {
            break;
        }
        bytes.append(chunk.data(), *got);
    }
    if (bytes.starts_with("\xFF\xFE")) {
        return narrowFromUtf16(std::string_view(bytes).substr(2));
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.erase(0, 3);
    }
    return bytes;
}

// The raw value of the first matching key in the first matching section. Nothing when the key
// is missing or its first occurrence has no '=' (both give the default).
std::optional<std::string_view> findValue(std::string_view content, std::string_view section,
                                          std::string_view key) {
    const std::string_view wantedSection = entryText(section);
    const std::string_view wantedKey = entryText(key);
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

std::string readIniString(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t bufferSize) {
    if (bufferSize == 0) {
        return {};
    }
    const std::optional<std::string> content = readContent(file);
    std::optional<std::string_view> value;
    if (content) {
        value = findValue(*content, section, key);
    }
    std::string result(withoutQuotes(value ? *value : entryText(defaultValue)));
    if (result.size() > bufferSize - 1) {
        result.resize(bufferSize - 1);
    }
    return result;
}

} // namespace quarvel::platform
