#include "platform/DriveFormNames.h"

namespace quarvel::platform {
namespace {

// U+F000 + c for c < 0x80, in UTF-8: EF 80|(c>>6) 80|(c&3F).
constexpr unsigned char kLead = 0xEF;

bool isForbiddenInName(unsigned char c) {
    return c < 0x20 || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
           c == '|';
}

void appendStandIn(std::string& out, unsigned char c) {
    out.push_back(static_cast<char>(kLead));
    out.push_back(static_cast<char>(0x80 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
}

// The character a stand-in at text[at] stands for, or nothing when none starts there. Only
// characters that nameToDriveForm replaces are taken back, so any other private-use character
// stays as it is.
std::optional<unsigned char> standInAt(std::string_view text, std::size_t at) {
    if (at + 3 > text.size() || static_cast<unsigned char>(text[at]) != kLead) {
        return std::nullopt;
    }
    const auto second = static_cast<unsigned char>(text[at + 1]);
    const auto third = static_cast<unsigned char>(text[at + 2]);
    if ((second != 0x80 && second != 0x81) || (third & 0xC0) != 0x80) {
        return std::nullopt;
    }
    const auto c = static_cast<unsigned char>(((second & 0x01) << 6) | (third & 0x3F));
    if (c == 0 || !(isForbiddenInName(c) || c == '.' || c == ' ')) {
        return std::nullopt;
    }
    return c;
}

// U+F000 stands for NUL, which no name holds: it marks a stand-in that a native name holds
// itself, so that it reads back as itself (notes<U+F02E> -> notes<U+F000><U+F02E> -> notes<U+F02E>).
constexpr std::string_view kLiteralMark = "\xef\x80\x80";

bool isLiteralMark(std::string_view text, std::size_t at) {
    return text.substr(at, kLiteralMark.size()) == kLiteralMark;
}

// Any of U+F000 to U+F07F at text[at].
bool isPrivateCharacterAt(std::string_view text, std::size_t at) {
    return at + 3 <= text.size() && static_cast<unsigned char>(text[at]) == kLead &&
           (static_cast<unsigned char>(text[at + 1]) & 0xFE) == 0x80 &&
           (static_cast<unsigned char>(text[at + 2]) & 0xC0) == 0x80;
}

} // namespace

std::string nameToDriveForm(std::string_view nativeName) {
    // The trailing run of dots and spaces, which a drive-form reader would drop.
    std::size_t trailing = nativeName.size();
    if (nativeName != "." && nativeName != "..") {
        while (trailing > 0 && (nativeName[trailing - 1] == '.' || nativeName[trailing - 1] == ' ')) {
            --trailing;
        }
    }
    std::string out;
    out.reserve(nativeName.size());
    for (std::size_t i = 0; i < nativeName.size(); ++i) {
        if (isLiteralMark(nativeName, i) || standInAt(nativeName, i)) {
            out.append(kLiteralMark).append(nativeName.substr(i, 3));
            i += 2;
            continue;
        }
        const auto c = static_cast<unsigned char>(nativeName[i]);
        if (isForbiddenInName(c) || i >= trailing) {
            appendStandIn(out, c);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

std::optional<std::string> nameFromDriveForm(std::string_view component, bool last) {
    if (last) {
        while (!component.empty() && (component.back() == '.' || component.back() == ' ')) {
            component.remove_suffix(1);
        }
    } else if (component.ends_with('.')) {
        component.remove_suffix(1);
    }
    std::string out;
    out.reserve(component.size());
    for (std::size_t i = 0; i < component.size();) {
        if (isLiteralMark(component, i) && isPrivateCharacterAt(component, i + 3)) {
            out.append(component.substr(i + 3, 3));
            i += 6;
        } else if (const auto c = standInAt(component, i)) {
            out.push_back(static_cast<char>(*c));
            i += 3;
        } else {
            out.push_back(component[i]);
            ++i;
        }
    }
    if (out == "." || out == "..") {
        return std::nullopt;
    }
    return out;
}

} // namespace quarvel::platform
