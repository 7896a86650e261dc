#include "platform/IniFile.h"

#include "platform/Drives.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace quarvel::platform {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char folded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameName(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return folded(x) == folded(y); });
}

std::optional<std::string> readFile(std::string_view file) {
    const std::optional<std::string> native = toNativePath(file);
    if (!native || native->empty())
        return std::nullopt;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(native->c_str(), "rb"), &std::fclose);
    if (!in)
        return std::nullopt;
    std::string content;
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, in.get())) > 0)
        content.append(chunk, got);
    if (std::ferror(in.get()))
        return std::nullopt; // a folder, or a read error
    if (content.starts_with("\xEF\xBB\xBF"))
        content.erase(0, 3);
    return content;
}

// The raw value of the first matching key in the first matching section.
std::optional<std::string> findValue(const std::string& content, std::string_view section,
                                     std::string_view key) {
    const std::string_view wantedSection = trimmed(section);
    const std::string_view wantedKey = trimmed(key);
    // Lines before the first section header belong to no section.
    std::optional<bool> inSection;
    std::string_view rest = content;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = trimmed(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            const std::size_t close = line.rfind(']');
            if (close != std::string_view::npos) {
                if (inSection == true)
                    return std::nullopt; // only the first matching section is searched
                inSection = sameName(trimmed(line.substr(1, close - 1)), wantedSection);
                continue;
            }
        }
        if (inSection != true)
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        if (sameName(trimmed(line.substr(0, equals)), wantedKey))
            return std::string(trimmed(line.substr(equals + 1)));
    }
    return std::nullopt;
}

std::string withoutQuotes(std::string value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

} // namespace

std::string readIniString(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view defaultValue, std::size_t bufferSize) {
    if (bufferSize == 0)
        return {};
    std::optional<std::string> value;
    if (const std::optional<std::string> content = readFile(file))
        if (const std::optional<std::string> raw = findValue(*content, section, key))
            value = withoutQuotes(*raw);
    if (!value) {
        while (!defaultValue.empty() && defaultValue.back() == ' ')
            defaultValue.remove_suffix(1);
        value = std::string(defaultValue);
    }
    if (value->size() > bufferSize - 1)
        value->resize(bufferSize - 1);
    return *value;
}

} // namespace quarvel::platform
