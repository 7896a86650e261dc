/*
 * Checks how a log line is put together from style bits, fields and text, and which three-letter
 * name a level gets. A table of styles runs through the narrow and the wide form of
 * log_build_line, with the same fields in both. The later tests fill the buffer up to and past its
 * end, where the returned length must still leave room for the terminator.
 */
#include "log/Log_Levels.h"
#include "log/Log_Line.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct LayoutRow {
    const char* what;
    // Bits seen in the rows: 0x01 or 0x02 time, 0x04 level, 0x40 process, 0x08 thread, 0x20 tag,
    // 0x10 line end. So 61 (0x3D) gives time, level and thread, with no tag shown while the tag is
    // null.
    std::uint32_t style;
    const char* tag;
    const char* text;
    const char* narrow;
    const char* wide; // the wide line: its space is there even without fields
};

// The time field shows whichever form the caller handed in; the writer picks the form.
const LayoutRow layout_rows[] = {
    {"all fields", 255, nullptr, "hello", "[T][INF][Px04d2][Tx1a2b3] hello\n",
     "[T][INF][Px04d2][Tx1a2b3] hello\n"},
    {"short form, no process", 61, nullptr, "hello", "[T][INF][Tx1a2b3] hello\n",
     "[T][INF][Tx1a2b3] hello\n"},
    {"long form, process and tag", 126, "tag", "hello", "[T][INF][Px04d2][Tx1a2b3][tag     ] hello\n",
     "[T][INF][Px04d2][Tx1a2b3][tag     ] hello\n"},
    {"plain", 256, nullptr, "hello", "hello", " hello"},
    {"a line feed already there", 0xBF, nullptr, "x\n", "[T][INF][Tx1a2b3] x\n", "[T][INF][Tx1a2b3] x\n"},
    {"a carriage return counts as a line end", 0x14, nullptr, "x\r", "[INF] x\r", "[INF] x\r"},
    {"tag padded", 0x20, "ab", "x", "[ab      ] x", "[ab      ] x"},
    {"tag cut to eight", 0x20, "abcdefghij", "x", "[abcdefgh] x", "[abcdefgh] x"},
    {"tag bit without a tag", 0x20, nullptr, "x", "x", " x"},
    {"line end alone", 0x10, nullptr, "x", "x\n", " x\n"},
    {"line end on an empty line", 0x10, nullptr, "", "\n", " \n"},
    {"nothing at all", 0, nullptr, "", "", " "},
};

// Widens char by char, which is right only for ASCII text; null becomes an empty string.
std::wstring widen(const char* text) {
    return text ? std::wstring(text, text + std::char_traits<char>::length(text)) : std::wstring();
}

class LineLayout : public testing::TestWithParam<LayoutRow> {};

TEST_P(LineLayout, NarrowAndWide) {
    const LayoutRow& row = GetParam();
    std::vector<char> line(log_line_capacity);
    Log_Line_Fields<char> fields{"T", log_level_text(8), 0x4d2, 0x1a2b3, row.tag};
    const std::size_t n = log_build_line<char>(line.data(), line.size(), row.style, fields, row.text, false);
    EXPECT_EQ(std::string(line.data(), n), row.narrow) << row.what;
    EXPECT_EQ(line[n], '\0');

    // Must outlive wfields, which holds a pointer into it. A null tag is passed on as null, since
    // an empty string would count as a tag given.
    const std::wstring tag = widen(row.tag);
    std::vector<wchar_t> wline(log_line_capacity);
    Log_Line_Fields<wchar_t> wfields{L"T", L"INF", 0x4d2, 0x1a2b3, row.tag ? tag.c_str() : nullptr};
    const std::size_t wn =
        log_build_line<wchar_t>(wline.data(), wline.size(), row.style, wfields, widen(row.text), true);
    EXPECT_EQ(std::wstring(wline.data(), wn), widen(row.wide)) << row.what;
}

INSTANTIATE_TEST_SUITE_P(Styles, LineLayout, testing::ValuesIn(layout_rows));

TEST(LineLayout, IdsWiderThanFourDigitsAreNotCut) {
    char line[64];
    Log_Line_Fields<char> fields{{}, {}, 0x12345678, 0x7, nullptr};
    // Ids are hexadecimal, padded to at least four digits: 0x7 gives 0007, while 0x12345678 keeps
    // all eight.
    const std::size_t n = log_build_line<char>(line, sizeof line, 0x48, fields, "x", false);
    EXPECT_EQ(std::string(line, n), "[Px12345678][Tx0007] x");
}

TEST(LineLayout, FieldsAreCutToTheirBuffer) {
    const std::string time(500, 't');
    std::vector<char> line(log_line_capacity);
    Log_Line_Fields<char> fields{time, {}, 0, 0, nullptr};
    const std::size_t n = log_build_line<char>(line.data(), line.size(), 0x02, fields, "x", false);
    // Both brackets and the cut text come to log_field_capacity - 1 characters.
    EXPECT_EQ(std::string(line.data(), n), "[" + std::string(log_field_capacity - 3, 't') + "] x");
}

// A text that does not fit is cut where the line ends; the prefix stays and style 0x10 still
// gets its line end.
TEST(LineLayout, LongTextsAreCutToTheCapacity) {
    // One place of the capacity is kept for the terminator.
    const std::size_t limit = log_line_capacity - 1;
    std::vector<char> line(log_line_capacity);
    Log_Line_Fields<char> fields{{}, "ERR", 0, 0, nullptr};
    const std::string prefix = "[ERR] ";
    // The first size just fits with its line feed; the second is one character too long and loses
    // its last 'a' to it.
    for (const std::size_t text_size : {limit - prefix.size() - 1, limit - prefix.size(), limit, 3 * limit}) {
        const std::string text(text_size, 'a');
        const std::size_t n = log_build_line<char>(line.data(), line.size(), 0x14, fields, text, false);
        const std::string built(line.data(), n);
        const std::size_t kept = std::min(text_size, limit - prefix.size() - 1);
        EXPECT_EQ(built, prefix + std::string(kept, 'a') + "\n") << text_size;
        EXPECT_EQ(line[n], '\0');

        // Without 0x10 no place is held back for a line feed, so the text may run up to limit.
        const std::size_t m = log_build_line<char>(line.data(), line.size(), 0x04, fields, text, false);
        EXPECT_EQ(m, std::min(prefix.size() + text_size, limit)) << text_size;
    }
    // A text that fits exactly and ends in a line feed keeps all of it.
    const std::string text = std::string(limit - prefix.size() - 1, 'b') + "\n";
    // Prefix and text fill limit exactly; no extra place is reserved because the text brings its
    // own line feed.
    const std::size_t n = log_build_line<char>(line.data(), line.size(), 0x14, fields, text, false);
    EXPECT_EQ(std::string(line.data(), n), prefix + text);
}

TEST(LineLayout, TinyBuffersHoldOnlyTheTerminator) {
    char line[1] = {'x'};
    Log_Line_Fields<char> fields{"T", "INF", 1, 2, nullptr};
    EXPECT_EQ(log_build_line<char>(line, 1, 255, fields, "abc", false), 0u);
    EXPECT_EQ(line[0], '\0');
}

TEST(LevelText, Table) {
    // Levels between two powers of two take the name of the higher one: 3 reads as 4, 129 as 256.
    // Above 256 the name is UNK.
    const std::pair<std::uint32_t, const char*> rows[] = {
        {0, "CRT"},   {1, "CRT"},   {2, "ERR"},   {3, "WAN"},           {4, "WAN"},   {5, "INF"},
        {8, "INF"},   {16, "VBS"},  {32, "DBG"},  {64, "PRF"},          {128, "TRC"}, {129, "SPK"},
        {256, "SPK"}, {257, "UNK"}, {512, "UNK"}, {0xFFFFFFFFu, "UNK"},
    };
    for (const auto& [level, text] : rows) {
        EXPECT_STREQ(log_level_text(level), text) << level;
    }
}

} // namespace
