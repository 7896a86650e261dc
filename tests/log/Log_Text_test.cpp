/*
 * Checks split_list, which cuts a text into trimmed items, and trim_text, which strips a string in
 * place. Tables hold the plain cases; appending and the length limit have tests of their own.
 */
#include "log/Log_Text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Items = std::vector<std::string>;

struct SplitRow {
    const char* what;
    const char* text;
    // Each character here separates on its own; they do not form one long separator.
    const char* separators;
    Items expected;
};

// In the first row the quoted semicolon does not split, the quotes stay in the item, and the blank
// between the commas trims to nothing and is dropped, which leaves three items.
const SplitRow split_rows[] = {
    {"the include example", "net;'a;b', ,x", ";,", {"net", "'a;b'", "x"}},
    {"double quotes hold separators too", "\"a,b\";c", ";,", {"\"a,b\"", "c"}},
    {"a quote of the other kind does not close", "'a\";b';c", ";,", {"'a\";b'", "c"}},
    {"an unclosed quote runs to the end", "a;'b;c", ";,", {"a", "'b;c"}},
    {"quotes inside an item", "x'y;z'w;v", ";", {"x'y;z'w", "v"}},
    {"items are trimmed of blanks and control characters", "  a \t;\r\nb\n", ";", {"a", "b"}},
    {"blanks inside stay", "a b;c  d", ";", {"a b", "c  d"}},
    {"empty items are dropped", ";;a;;", ";", {"a"}},
    {"only separators", ";,;", ";,", {}},
    {"no separator", "abc", ";,", {"abc"}},
    {"other separators do not split", "a,b", ";", {"a,b"}},
    {"empty text", "", ";,", {}},
};

TEST(Log_Text, SplitList) {
    for (const SplitRow& row : split_rows) {
        Items items;
        split_list(row.text, row.separators, items);
        EXPECT_EQ(items, row.expected) << row.what;
    }
}

TEST(Log_Text, SplitListAppends) {
    Items items{"old"};
    split_list("a,b", ",", items);
    // A null text adds nothing and keeps what the vector holds.
    split_list(nullptr, ",", items);
    EXPECT_EQ(items, (Items{"old", "a", "b"}));
}

TEST(Log_Text, SplitListCutsItemsTo399) {
    const std::string long_item(500, 'x');
    Items items;
    split_list(
        (long_item + ";" + std::string(399, 'y') + ";" + std::string(397, ' ') + "ab" + "   z").c_str(), ";",
        items);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], std::string(399, 'x'));
    EXPECT_EQ(items[1], std::string(399, 'y'));
    // Cut before trimming: of the 397 blanks and "ab   z" only "ab" is within the first 399.
    EXPECT_EQ(items[2], "ab");
}

struct TrimRow {
    const char* text;
    // The character stripped at both ends: with 'x', "xxaxbxx" keeps its inner x as "axb", while
    // the blanks around "  a  " stay.
    char extra;
    const char* expected;
};

const TrimRow trim_rows[] = {
    {"  a b  ", ' ', "a b"},         {"\t\r\na\x1f", ' ', "a"}, {"xxaxbxx", 'x', "axb"},
    {"  a  ", 'x', "  a  "},         {" \t \n", ' ', ""},       {"", ' ', ""},
    {"\xe9t\xe9", ' ', "\xe9t\xe9"}, // bytes above 127 are not control characters
};

TEST(Log_Text, TrimText) {
    for (const TrimRow& row : trim_rows) {
        std::string text = row.text;
        // The result is the length after trimming, so a caller need not measure the text again.
        EXPECT_EQ(trim_text(text, row.extra), std::string(row.expected).size()) << row.text;
        EXPECT_EQ(text, row.expected);
    }
}

} // namespace
