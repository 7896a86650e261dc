/*
 * Configures a logger, opens it, logs through the narrow and wide front calls or the logger's own
 * methods, and compares all the text that arrives in the file, on standard output or on standard
 * error. Each test sets the configuration before open() and reads the output back only after its
 * last message. An expected line is a run of bracketed fields, a separating space, the message
 * and, if the style asks for it, a line end. The parameterized suites vary style, width and
 * charset, while the other tests fix a style and check one rule, such as level masks, cutting or
 * stack use.
 */
#include "Log_Writer_Fixture.h"
#include "log/Log_Front.h"
#include "platform/ProcessInfo.h"

#include <cctype>
#include <pthread.h>
#include <string>

namespace {

using namespace log_test;

enum class Time { none, short_form, long_form };

// Checks the time field, "[hh:mm:ss mmm]" or "[yy/mm/dd-hh:mm:ss mmm]", and returns what follows.
std::string after_time(const std::string& line, Time time) {
    if (time == Time::none) {
        return line;
    }
    // Each 9 stands for any digit and the other characters for themselves: 14 characters are
    // checked for the short form, 23 for the long.
    const std::string shape = time == Time::long_form ? "[99/99/99-99:99:99 999]" : "[99:99:99 999]";
    EXPECT_GE(line.size(), shape.size()) << line;
    for (std::size_t i = 0; i < shape.size() && i < line.size(); ++i) {
        if (shape[i] == '9') {
            // isdigit is undefined for a negative char, hence the cast.
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(line[i]))) << line;
        } else {
            EXPECT_EQ(line[i], shape[i]) << line;
        }
    }
    // The size check above does not end the test, so the start is clamped: substr would throw if
    // it lay beyond a shorter line.
    return line.substr(std::min(shape.size(), line.size()));
}

// A style number and the fields it must produce. The thread field has no column because it is
// expected for each style but 256.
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
    m_cfg.set_style(row.style);
    open();
    if (wide) {
        log_inf_w(&m_logger, L"hello %d %ls", 42, L"there");
    } else {
        log_inf(&m_logger, "hello %d %s", 42, "there");
    }

    std::string expected;
    if (row.style != 256) {
        expected = "[INF]";
        if (row.process) {
            expected += "[Px" + hex4(quarvel::platform::currentProcessId()) + "]";
        }
        expected += "[Tx" + hex4(quarvel::platform::currentThreadId()) + "]";
    }
    // The wide path writes the space even with no field before it: style 256 gives "hello 42
    // there" narrow but " hello 42 there" wide.
    if (!expected.empty() || wide) {
        expected += " ";
    }
    expected += "hello 42 there";
    if (row.line_end) {
        expected += "\n";
    }
    EXPECT_EQ(after_time(text(), row.time), expected);
}

// Four styles by two widths make eight cases. Bits 0x02 and 0x40 are set in 255 and 126 but not in
// 61 (0x3D), and those two rows have the long time and the process field. 255 also holds 0x01, yet
// must show one time field, the long one.
INSTANTIATE_TEST_SUITE_P(Styles, Layout,
                         testing::Combine(testing::Values(StyleRow{255, Time::long_form, true, true},
                                                          StyleRow{61, Time::short_form, false, true},
                                                          StyleRow{126, Time::long_form, true, true},
                                                          StyleRow{256, Time::none, false, false}),
                                          testing::Bool()));

// A style of 0 in the call falls back to the configured 0x04, which adds the level name; 256
// replaces it and leaves the text bare. No line end is configured, so the messages bring their
// own.
TEST_F(Writer_Test, StyleZeroMeansTheConfiguredOne) {
    m_cfg.set_style(0x04);
    open();
    m_logger.log_msg_i(nullptr, 8, 0, "configured\n");
    m_logger.log_msg_i(nullptr, 8, 256, "given\n");
    m_logger.log_msg_i_w(nullptr, 8, 0, L"wide configured\n");
    m_logger.log(2, "short form\n");
    m_logger.log_w(4, L"wide short form\n");
    EXPECT_EQ(text(),
              "[INF] configured\ngiven\n[INF] wide configured\n[ERR] short form\n[WAN] wide short form\n");
}

// The tag field is eight characters wide: "net" is padded, "a-long-tag" is cut to "a-long-t", and
// a null tag drops the field altogether. The level mask is opened fully so that 256 and the
// unnamed 512 get through.
TEST_F(Writer_Test, TagFieldAndLevelNames) {
    m_cfg.set_style(0x34);
    m_cfg.set_level(0xFFFFFFFFu);
    open();
    m_logger.log_msg_i("net", 1, 0, "a");
    m_logger.log_msg_i("a-long-tag", 3, 0, "b");
    m_logger.log_msg_i(nullptr, 512, 0, "c");
    m_logger.log_msg_i_w(L"w", 256, 0, L"d");
    EXPECT_EQ(text(), "[CRT][net     ] a\n[WAN][a-long-t] b\n[UNK] c\n[SPK][w       ] d\n");
}

// The level setting is a bit mask: 8 lets only information through. Level 0 shares no bit with any
// mask, so it is dropped too. With all four outputs on, standard error receives the one message
// twice, plain and then with a title.
TEST_F(Writer_Test, DisabledLevelsWriteNothingAnywhere) {
    m_cfg.set_level(8);
    m_cfg.set_output(0x0F);
    m_cfg.set_style(0x14);
    open();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    log_err(&m_logger, "e");
    log_wan_w(&m_logger, L"w");
    log_vbs(&m_logger, "v");
    log_dbg_w(&m_logger, L"d");
    m_logger.log_msg_i(nullptr, 0, 0, "zero");
    m_logger.log_msg_i_w(nullptr, 0, 0, L"zero");
    log_inf(&m_logger, "i");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(text(), "[INF] i\n");
    EXPECT_EQ(out, "[INF] i\n");
    EXPECT_EQ(err, "[INF] i\n[Writer Test] information: [INF] i\n");
}

// The console level is a second mask on top of the general one: with 2, errors reach both outputs
// and information stops at the file.
TEST_F(Writer_Test, ConsoleNeedsTheConsoleLevelToo) {
    m_cfg.set_output(0x03);
    m_cfg.set_style(0x14);
    m_cfg.set_console_level(2);
    open();
    testing::internal::CaptureStdout();
    log_err(&m_logger, "to both");
    log_inf(&m_logger, "file only");
    log_err_w(&m_logger, L"wide to both %ls", sample_locale().text);
    const std::string wide_line = "[ERR] wide to both " + std::string(sample_locale().bytes) + "\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ERR] to both\n" + wide_line);
    EXPECT_EQ(text(), "[ERR] to both\n[INF] file only\n" + wide_line);
}

// Both outputs end up on standard error. Style 0x04 adds no line end, so the title follows the
// plain text directly, as in "bad[Writer Test]". Of the levels used, only 2 is labelled error; the
// wide calls carry the title "Logger".
TEST_F(Writer_Test, DebuggerAndMessageBoxIconByLevel) {
    m_cfg.set_output(0x0C);
    m_cfg.set_style(0x04);
    open();
    testing::internal::CaptureStderr();
    m_logger.log(2, "bad");
    m_logger.log(1, "critical");
    m_logger.log_w(2, L"wide bad");
    m_logger.log_w(8, L"wide info");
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
    m_cfg.set_charset(GetParam().charset);
    m_cfg.set_style(0x10);
    open();
    if (GetParam().wide) {
        m_logger.log_w(8, sample_locale().text);
    } else {
        m_logger.log(8, sample_locale().bytes);
    }
    // Style 0x10 adds no field, so just the wide line starts with a space. The raw bytes are
    // compared, hence \r\n here where the tests using text() expect \n.
    const std::string expected = std::string(GetParam().wide ? " " : "") + sample_locale().bytes + "\r\n";
    // The file is read by its path, so buffered output has to be written out first.
    m_logger.flush_output();
    EXPECT_EQ(read_bytes(m_file), expected);
}

INSTANTIATE_TEST_SUITE_P(Widths, Charset,
                         testing::Values(CharsetRow{0, false}, CharsetRow{0, true}, CharsetRow{1, true},
                                         CharsetRow{1, false}, CharsetRow{2, false}, CharsetRow{2, true}));

// A message longer than a line is cut where the line ends; its prefix stays and it still ends in
// a line feed.
TEST_F(Writer_Test, LongMessagesAreCutToOneLine) {
    m_cfg.set_style(0x14);
    open();
    const std::string huge(3 * log_line_capacity, 'a');
    log_err(&m_logger, "%s", huge.c_str());
    log_err(&m_logger, "%s%s", huge.c_str(), "never seen");
    const std::wstring wide_huge(3 * log_line_capacity, L'b');
    log_err_w(&m_logger, L"%ls", wide_huge.c_str());
    m_logger.log_w(2, wide_huge.c_str());
    // Six characters of prefix, capacity - 8 of message and the line feed make capacity - 1 in
    // all.
    const std::string narrow_line = "[ERR] " + std::string(log_line_capacity - 8, 'a') + "\n";
    const std::string wide_line = "[ERR] " + std::string(log_line_capacity - 8, 'b') + "\n";
    EXPECT_EQ(text(), narrow_line + narrow_line + wide_line + wide_line);
}

// Messages around the size the formatting tries first arrive whole, narrow and wide: a C library
// that tells a cut text by its full length must not make the line longer or shorter.
TEST_F(Writer_Test, MessagesAroundTheFirstFormattingBufferArriveWhole) {
    m_cfg.set_style(0x14);
    open();
    std::string expected;
    for (const std::size_t length : {1022u, 1023u, 1024u, 1025u, 4096u}) {
        log_err(&m_logger, "%s", std::string(length, 'n').c_str());
        log_err_w(&m_logger, L"%ls", std::wstring(length, L'w').c_str());
        expected += "[ERR] " + std::string(length, 'n') + "\n[ERR] " + std::string(length, 'w') + "\n";
    }
    EXPECT_EQ(text(), expected);
}

// A thread with a small stack logs whole lines, long ones too: neither width keeps a line's
// buffer on the calling thread's stack (80 KiB for the message and as much for the line would
// overflow this one).
TEST_F(Writer_Test, AThreadWithASmallStackLogsWholeLines) {
    m_cfg.set_style(0x14);
    open();
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 128 * 1024), 0);
    // Without captures the lambda converts to the plain function pointer pthread_create takes, so
    // the logger has to travel through the void* argument.
    const auto write = [](void* logger) -> void* {
        auto* target = static_cast<Log_Process_Logger*>(logger);
        log_err(target, "%s", "short");
        log_err(target, "%s", std::string(60000, 'n').c_str());
        // With a four-byte wchar_t this text takes 240000 bytes, more than the whole 131072-byte
        // stack; the string keeps it on the heap.
        log_err_w(target, L"%ls", std::wstring(60000, L'w').c_str());
        return nullptr;
    };
    pthread_t thread{};
    const int started = pthread_create(&thread, &attributes, write, &m_logger);
    // Released before the result is asserted, so a failed start does not leak the attributes; a
    // running thread no longer needs them.
    pthread_attr_destroy(&attributes);
    ASSERT_EQ(started, 0);
    // The join guarantees that all three lines are logged before the text is read, and that the
    // thread is done with the logger.
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    EXPECT_EQ(text(),
              "[ERR] short\n[ERR] " + std::string(60000, 'n') + "\n[ERR] " + std::string(60000, 'w') + "\n");
}

} // namespace

namespace {

using namespace log_test;

// The wide front operations hand their arguments to the C library's wide formatting unchanged.
TEST_F(Writer_Test, WideFrontFormatsAsTheCLibraryDoes) {
    m_cfg.set_style(0x04);
    open();
    // 2.25 is an exact tie and rounds to the even 2.2, padded to width five. In the wide format %s
    // still takes a narrow string and %ls a wide one.
    log_inf_w(&m_logger, L"%5.1f|%-4ls|%lc|%s|%03x|%zu|%%\n", 2.25, L"ab", sample_locale().letter, "narrow",
              10u, std::size_t{7});
    log_inf(&m_logger, "%5.1f|%-4s|%s|%03x|%%\n", 2.25, "ab", "narrow", 10u);
    EXPECT_EQ(text(), "[INF]   2.2|ab  |" + std::string(sample_locale().letter_bytes) +
                          "|narrow|00a|7|%\n[INF]   2.2|ab  |narrow|00a|%\n");
}

} // namespace
