#include "log/Log_Width.h"

#include <climits>
#include <cstring>
#include <cwchar>

std::wstring log_to_wide(const char* text) {
    std::wstring out;
    if (text == nullptr)
        return out;
    std::size_t left = std::strlen(text);
    out.reserve(left);
    std::mbstate_t state{};
    while (left > 0) {
        wchar_t c = 0;
        const std::size_t used = std::mbrtowc(&c, text, left, &state);
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
            // Unreadable or cut short: one replacement for the byte, then start afresh.
            out.push_back(L'?');
            state = std::mbstate_t{};
            ++text;
            --left;
            continue;
        }
        const std::size_t step = used == 0 ? 1 : used;
        out.push_back(c);
        text += step;
        left -= step;
    }
    return out;
}

std::string log_to_narrow(const wchar_t* text) {
    std::string out;
    if (text == nullptr)
        return out;
    out.reserve(std::wcslen(text));
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    for (; *text != L'\0'; ++text) {
        const std::size_t used = std::wcrtomb(bytes, *text, &state);
        if (used == static_cast<std::size_t>(-1)) {
            out.push_back('?');
            state = std::mbstate_t{};
            continue;
        }
        out.append(bytes, used);
    }
    return out;
}
