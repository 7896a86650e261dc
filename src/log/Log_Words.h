// Words that option files may use in place of level and style numbers.
#pragma once

#include <cstdint>
#include <span>

struct Log_Word {
    const char* words; // alternatives separated by ',' or ';'
    std::int32_t value;
};

using Log_Word_Table = std::span<const Log_Word>;

extern const Log_Word_Table log_level_words;
extern const Log_Word_Table log_style_words;

// Sets `number` from the first row that holds `value` (ASCII case folded, not trimmed).
// Result 0 on a match; -1 with `number` untouched otherwise.
int match_word(std::int32_t& number, const char* value, Log_Word_Table table);
