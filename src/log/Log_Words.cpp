/*
 * Turns level and style words into numbers by searching constant tables row by row, splitting each
 * row's words with split_list during the search.
 */
#include "log/Log_Words.h"

#include "log/Log_Text.h"
#include "platform/AsciiText.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

constexpr std::array<Log_Word, 5> level_rows{{
    {"low,warning", 7},
    {"normal,medium,info", 15},
    {"detail,debug", 63},
    {"all,full", -1},
    {"none", 0},
}};

constexpr std::array<Log_Word, 4> style_rows{{
    {"short,simple", 61},
    {"long,normal", 126},
    {"all,full", 255},
    {"none", 256},
}};

} // namespace

const Log_Word_Table log_level_words{level_rows};
const Log_Word_Table log_style_words{style_rows};

int match_word(std::int32_t& number, const char* value, Log_Word_Table table) {
    if (value == nullptr) {
        return -1;
    }
    const std::string wanted = quarvel::platform::asciiLowered(value);
    for (const Log_Word& row : table) {
        std::vector<std::string> words;
        split_list(quarvel::platform::asciiLowered(row.words).c_str(), ",;", words);
        // "Debug" folds to "debug" and gives 63; " debug" matches nothing, and neither does an
        // empty value, since split_list drops empty items.
        if (std::find(words.begin(), words.end(), wanted) != words.end()) {
            number = row.value;
            return 0;
        }
    }
    return -1;
}
