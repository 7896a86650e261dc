#include "Log_Writer_Fixture.h"
#include "log/Log_Front.h"
#include "platform/ProcessInfo.h"

#include <cctype>
#include <string>

namespace {

using namespace log_test;

enum class Time { none, short_form, long_form };

// Checks the time field, "[hh:mm:ss mmm]" or "[yy/mm/dd-hh:mm:ss mmm]", and returns what follows.
std::string after_time(const std::string& line, Time time) {
    if (time == Time::none)
        return line;
    const std::string shape = time == Time::long_form ? "[99/99/99-99:99:99 999]" : "[99:99:99 999]";
    EXPECT_GE(line.size(), shape.size()) << line;
    for (std::size_t i = 0; i < shape.size() && i < line.size(); ++i) {
        if (shape[i] == '9')
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(line[i]))) << line;
        else
            EXPECT_EQ(line[i], shape[i]) << line;
    }
    return line.substr(std::min(shape.size(), line.size()));
}

struct StyleRow {
    std::uint32_t style;
    Time time;
    bool process;
    bool line_end;
};

class Layout : public Writer_Test, public testing::WithParamInterface<std::tuple<StyleRow, bool>> {};

// What the front operations write with each configured style, narrow and wide.
TEST_P(Layout, FrontOperationLine) {
    const auto [row, wide] = GetParam();
    cfg_.set_style(row.style);
    open();
    if (wide)
        log_inf_w(&logger_, L"hello %d %ls", 42, L"there");
    else
        log_inf(&logger_, "hello %d %s", 42, "there");

    std::string expected;
    if (row.style != 256) {
        expected = "[INF]";
        if (row.process)
            expected += "[Px" + hex4(quarvel::platform::currentProcessId()) + "]";
        expected += "[Tx" + hex4(quarvel::platform::currentThreadId()) + "]";
    }
    if (!expected.empty() || wide)
        expected += " ";
    expected += "hello 42 there";
    if (row.line_end)
        expected += "\n";
    EXPECT_EQ(after_time(text(), row.time), expected);
}

INSTANTIATE_TEST_SUITE_P(Styles, Layout,
                         testing::Combine(testing::Values(StyleRow{255, Time::long_form, true, true},
                                                          StyleRow{61, Time::short_form, false, true},
                                                          StyleRow{126, Time::long_form, true, true},
                                                          StyleRow{256, Time::none, false, false}),
                                          testing::Bool()));

TEST_F(Writer_Test, StyleZeroMeansTheConfiguredOne) {
    cfg_.set_style(0x04);
    open();
    logger_.log_msg_i(nullptr, 8, 0, "configured\n");
    logger_.log_msg_i(nullptr, 8, 256, "given\n");
    logger_.log_msg_i_w(nullptr, 8, 0, L"wide configured\n");
    logger_.log(2, "short form\n");
    logger_.log_w(4, L"wide short form\n");
    EXPECT_EQ(text(),
              "[INF] configured\ngiven\n[INF] wide configured\n[ERR] short form\n[WAN] wide short form\n");
}

TEST_F(Writer_Test, TagFieldAndLevelNames) {
    cfg_.set_style(0x34);
    cfg_.set_level(0xFFFFFFFFu);
    open();
    logger_.log_msg_i("net", 1, 0, "a");
    logger_.log_msg_i("a-long-tag", 3, 0, "b");
    logger_.log_msg_i(nullptr, 512, 0, "c");
    logger_.log_msg_i_w(L"w", 256, 0, L"d");
    EXPECT_EQ(text(), "[CRT][net     ] a\n[WAN][a-long-t] b\n[UNK] c\n[SPK][w       ] d\n");
}

TEST_F(Writer_Test, DisabledLevelsWriteNothingAnywhere) {
    cfg_.set_level(8);
    cfg_.set_output(0x0F);
    cfg_.set_style(0x14);
    open();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    log_err(&logger_, "e");
    log_wan_w(&logger_, L"w");
    log_vbs(&logger_, "v");
    log_dbg_w(&logger_, L"d");
    logger_.log_msg_i(nullptr, 0, 0, "zero");
    logger_.log_msg_i_w(nullptr, 0, 0, L"zero");
    log_inf(&logger_, "i");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text(), "[INF] i\n");
    EXPECT_EQ(out, "[INF] i\n");
    EXPECT_EQ(err, "[INF] i\n[Writer Test] information: [INF] i\n");
}

TEST_F(Writer_Test, ConsoleNeedsTheConsoleLevelToo) {
    cfg_.set_output(0x03);
    cfg_.set_style(0x14);
    cfg_.set_console_level(2);
    open();
    testing::internal::CaptureStdout();
    log_err(&logger_, "to both");
    log_inf(&logger_, "file only");
    log_err_w(&logger_, L"wide to both \u00e9");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ERR] to both\n[ERR] wide to both \xc3\xa9\n");
    EXPECT_EQ(text(), "[ERR] to both\n[INF] file only\n[ERR] wide to both \xc3\xa9\n");
}

TEST_F(Writer_Test, DebuggerAndMessageBoxIconByLevel) {
    cfg_.set_output(0x0C);
    cfg_.set_style(0x04);
    open();
    testing::internal::CaptureStderr();
    logger_.log(2, "bad");
    logger_.log(1, "critical");
    logger_.log_w(2, L"wide bad");
    logger_.log_w(8, L"wide info");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[ERR] bad[Writer Test] error: [ERR] bad\n"
              "[CRT] critical[Writer Test] information: [CRT] critical\n"
              "[ERR] wide bad[Logger] error: [ERR] wide bad\n"
              "[INF] wide info[Logger] information: [INF] wide info\n");
}

struct CharsetRow {
    std::int32_t charset;
    bool wide;
};

class Charset : public Writer_Test, public testing::WithParamInterface<CharsetRow> {};

// Each width reaches the file as the same multibyte text, whichever way it is converted.
TEST_P(Charset, NonAsciiTextReachesTheFileInTheLocalesForm) {
    cfg_.set_charset(GetParam().charset);
    cfg_.set_style(0x10);
    open();
    if (GetParam().wide)
        logger_.log_w(8, L"Gr\u00fc\u00dfe \u20ac");
    else
        logger_.log(8, "Gr\xc3\xbc\xc3\x9f"
                       "e \xe2\x82\xac");
    const std::string expected = std::string(GetParam().wide ? " " : "") + "Gr\xc3\xbc\xc3\x9f"
                                                                           "e \xe2\x82\xac\r\n";
    logger_.flush_output();
    EXPECT_EQ(read_bytes(file_), expected);
}

INSTANTIATE_TEST_SUITE_P(Widths, Charset,
                         testing::Values(CharsetRow{0, false}, CharsetRow{0, true}, CharsetRow{1, true},
                                         CharsetRow{1, false}, CharsetRow{2, false}, CharsetRow{2, true}));

// A message longer than a line is cut where the line ends; its prefix stays and it still ends in
// a line feed.
TEST_F(Writer_Test, LongMessagesAreCutToOneLine) {
    cfg_.set_style(0x14);
    open();
    const std::string huge(3 * log_line_capacity, 'a');
    log_err(&logger_, "%s", huge.c_str());
    log_err(&logger_, "%s%s", huge.c_str(), "never seen");
    const std::wstring wide_huge(3 * log_line_capacity, L'b');
    log_err_w(&logger_, L"%ls", wide_huge.c_str());
    logger_.log_w(2, wide_huge.c_str());
    const std::string narrow_line = "[ERR] " + std::string(log_line_capacity - 8, 'a') + "\n";
    const std::string wide_line = "[ERR] " + std::string(log_line_capacity - 8, 'b') + "\n";
    EXPECT_EQ(text(), narrow_line + narrow_line + wide_line + wide_line);
}

} // namespace

namespace {

using namespace log_test;

// The wide front operations hand their arguments to the C library's wide formatting unchanged.
TEST_F(Writer_Test, WideFrontFormatsAsTheCLibraryDoes) {
    cfg_.set_style(0x04);
    open();
    log_inf_w(&logger_, L"%5.1f|%-4ls|%lc|%s|%03x|%zu|%%\n", 2.25, L"ab", L'\u00e9', "narrow", 10u,
              std::size_t{7});
    log_inf(&logger_, "%5.1f|%-4s|%s|%03x|%%\n", 2.25, "ab", "narrow", 10u);
    EXPECT_EQ(text(), "[INF]   2.2|ab  |\xc3\xa9|narrow|00a|7|%\n[INF]   2.2|ab  |narrow|00a|%\n");
}

} // namespace
