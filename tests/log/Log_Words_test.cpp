/*
 * Checks match_word, which looks a word up in the level or the style table and stores its number
 * in the first argument. It returns 0 for a hit and -1 for a miss, which leaves the number alone.
 */
#include "log/Log_Words.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct WordRow {
    const char* word;
    std::int32_t value;
};

const WordRow level_rows[] = {
    {"low", 7},     {"warning", 7}, {"normal", 15}, {"medium", 15}, {"info", 15},
    {"detail", 63}, {"debug", 63},  {"all", -1},    {"full", -1},   {"none", 0},
};

// Four words are in both tables with different numbers, so the table passed decides: "normal" is
// 15 as a level and 126 as a style.
const WordRow style_rows[] = {
    {"short", 61}, {"simple", 61}, {"long", 126}, {"normal", 126}, {"all", 255}, {"full", 255}, {"none", 256},
};

// Folds a to z by arithmetic, so the current locale has no part in it.
std::string upper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

void expect_table(Log_Word_Table table, const WordRow* begin, const WordRow* end) {
    for (const WordRow* row = begin; row != end; ++row) {
        for (const std::string& word : {std::string(row->word), upper(row->word)}) {
            // No row has this value, so a match that returned 0 without storing a number would
            // show.
            std::int32_t number = 12345;
            EXPECT_EQ(match_word(number, word.c_str(), table), 0) << word;
            EXPECT_EQ(number, row->value) << word;
        }
    }
}

TEST(Log_Words, EveryLevelWord) {
    expect_table(log_level_words, std::begin(level_rows), std::end(level_rows));
}

TEST(Log_Words, EveryStyleWord) {
    expect_table(log_style_words, std::begin(style_rows), std::end(style_rows));
}

TEST(Log_Words, MixedCaseFolds) {
    std::int32_t number = 0;
    EXPECT_EQ(match_word(number, "DeTaIl", log_level_words), 0);
    EXPECT_EQ(number, 63);
}

TEST(Log_Words, NoMatchLeavesTheNumber) {
    // Blanks at either end, a prefix, a longer word, a list and digits all miss; "short" misses
    // because it is a style word only.
    for (const char* value :
         {"", "verbose", " debug", "debug ", "deb", "debugx", "low,warning", "15", "short"}) {
        std::int32_t number = 99;
        EXPECT_EQ(match_word(number, value, log_level_words), -1) << value;
        EXPECT_EQ(number, 99) << value;
    }
    std::int32_t number = 99;
    EXPECT_EQ(match_word(number, nullptr, log_level_words), -1);
    EXPECT_EQ(match_word(number, "info", log_style_words), -1);
    EXPECT_EQ(number, 99);
}

} // namespace
