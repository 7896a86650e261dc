/*
 * Trims and splits option texts. split_list walks its text once, keeping the start of the current
 * item and the open quote, and passes each piece through trim_text before appending it.
 */
#include "log/Log_Text.h"

#include <algorithm>
#include <cstring>

namespace {

bool trimmed_away(char c, char extra) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and would be
    // trimmed as control characters.
    return static_cast<unsigned char>(c) < 32 || c == extra;
}

} // namespace

std::size_t trim_text(std::string& text, char extra) {
    std::size_t end = text.size();
    while (end > 0 && trimmed_away(text[end - 1], extra)) {
        --end;
    }
    std::size_t begin = 0;
    while (begin < end && trimmed_away(text[begin], extra)) {
        ++begin;
    }
    // The tail goes first because erasing the front would shift end: " a b " has end 4 and begin
    // 1, leaving "a b".
    text.erase(end);
    text.erase(0, begin);
    return text.size();
}

void split_list(const char* text, const char* separators, std::vector<std::string>& items) {
    if (text == nullptr || *text == '\0') {
        return;
    }
    if (separators == nullptr) {
        separators = "";
    }
    const char* item = text;
    char quote = '\0';
    // The terminating zero ends the last item.
    for (const char* p = text;; ++p) {
        const char c = *p;
        if (quote != '\0') {
            if (c == quote) {
                quote = '\0';
            } else if (c == '\0') {
                quote = '\0'; // an open quote runs to the end of the text
            }
        } else if (c == '\'' || c == '"') {
            quote = c;
            continue;
        }
        if (quote == '\0' && (c == '\0' || std::strchr(separators, c) != nullptr)) {
            // The cut precedes the trim, so leading blanks count towards the limit.
            std::string piece(item, std::min<std::size_t>(static_cast<std::size_t>(p - item), log_item_max));
            if (trim_text(piece, ' ') != 0) {
                items.push_back(std::move(piece));
            }
            item = p + 1;
        }
        if (c == '\0') {
            break;
        }
    }
}
