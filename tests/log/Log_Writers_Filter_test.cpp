#include "Log_Writer_Fixture.h"
#include "log/Log_Front.h"
#include "log/Log_IO_FILE.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace log_test;

TEST_F(Writer_Test, ExcludeDropsNarrowMessagesOnly) {
    m_cfg.set_style(0x10);
    m_cfg.set_exclude({"secret", "noisy"});
    open();
    log_inf(&m_logger, "a %s value", "secret");
    m_logger.log_msg_i("noisy", 8, 0, "tagged");
    m_logger.log_msg_i("noisy-not", 8, 0, "a tag must match whole");
    log_inf_w(&m_logger, L"a %ls value", L"secret"); // the wide writer makes no such test
    log_inf(&m_logger, "kept");
    EXPECT_EQ(text(), "a tag must match whole\n a secret value\nkept\n");
}

TEST_F(Writer_Test, IncludeKeepsOnlyWhatMatchesAndExcludeComesFirst) {
    m_cfg.set_style(0x10);
    m_cfg.set_include({"net", "Disk"});
    m_cfg.set_exclude({"drop"});
    open();
    log_inf(&m_logger, "network up");
    log_inf(&m_logger, "disk full"); // case counts
    m_logger.log_msg_i("Disk", 8, 0, "by tag");
    log_inf(&m_logger, "net, but drop it");
    log_inf(&m_logger, "other");
    m_logger.log_w(8, L"wide other");
    EXPECT_EQ(text(), "network up\nby tag\n wide other\n");
}

// log_err and log_wan flush the file after their message, also when their level is off;
// log_inf and the others leave the stream's buffer alone.
TEST_F(Writer_Test, ErrorAndWarningFlushEvenWhenDisabled) {
    m_cfg.set_style(0x10);
    m_cfg.set_level(8);
    open();
    using Front = void (*)(Log_Process_Logger*);
    const std::vector<std::pair<const char*, Front>> flushing = {
        {"log_err", [](Log_Process_Logger* l) { log_err(l, "disabled"); }},
        {"log_wan", [](Log_Process_Logger* l) { log_wan(l, "disabled"); }},
        {"log_err_w", [](Log_Process_Logger* l) { log_err_w(l, L"disabled"); }},
        {"log_wan_w", [](Log_Process_Logger* l) { log_wan_w(l, L"disabled"); }},
    };
    std::string expected;
    for (const auto& [name, front] : flushing) {
        log_inf(&m_logger, "%s pending", name);
        expected += std::string(name) + " pending\n";
        EXPECT_NE(on_disk(), expected) << "the line should still be buffered before " << name;
        front(&m_logger);
        EXPECT_EQ(on_disk(), expected) << name;
    }
    const std::vector<std::pair<const char*, Front>> buffered = {
        {"log_inf", [](Log_Process_Logger* l) { log_inf(l, "info"); }},
        {"log_inf_w", [](Log_Process_Logger* l) { log_inf_w(l, L"info"); }},
        {"log_vbs", [](Log_Process_Logger* l) { log_vbs(l, "disabled"); }},
        {"log_dbg_w", [](Log_Process_Logger* l) { log_dbg_w(l, L"disabled"); }},
    };
    for (const auto& [name, front] : buffered) {
        front(&m_logger);
        EXPECT_EQ(on_disk(), expected) << name;
    }
    EXPECT_EQ(text(), expected + "info\n info\n");
}

TEST_F(Writer_Test, FlushSettingFlushesEveryLine) {
    m_cfg.set_style(0x10);
    m_cfg.set_flush(true);
    open();
    log_inf(&m_logger, "at once");
    m_logger.log_w(8, L"wide at once");
    EXPECT_EQ(on_disk(), "at once\n wide at once\n");
}

// While output is 0 the front operations return before the writer, so they never look at the
// option file: an output switched on there reaches the logger only through a writer call.
TEST_F(Writer_Test, FrontOperationsWithOutputOffNeverReload) {
    const fs::path ini = m_dir / "log.ini";
    std::ofstream(ini) << "[logger]\noutput=0\n";
    ASSERT_EQ(m_cfg.load("logger", ini.string().c_str()), 0);
    open();
    ASSERT_EQ(m_logger.config().output(), 0u);
    std::ofstream(ini) << "[logger]\noutput=2\n";
    fs::last_write_time(ini, fs::last_write_time(ini) + std::chrono::seconds(30));

    log_err(&m_logger, "front");
    log_wan_w(&m_logger, L"front");
    log_inf(&m_logger, "front");
    log_dbg_w(&m_logger, L"front");
    EXPECT_EQ(m_logger.config().output(), 0u);

    m_logger.log(0, "writer"); // a writer reloads first, whatever its level
    EXPECT_EQ(m_logger.config().output(), 2u);
}

struct RolloverRow {
    const char* what;
    int extra; // characters of the line beyond what fills the file to maxsize
    bool wide;
    bool rolls;
};

class Rollover : public Writer_Test, public testing::WithParamInterface<RolloverRow> {};

// The size test counts the line's characters against the file's bytes: a line one character
// too long rolls the file over before it is written, and the fresh file starts with the banner.
TEST_P(Rollover, OneCharacterTooLong) {
    const RolloverRow& row = GetParam();
    m_cfg.set_head(true);
    m_cfg.set_maxcount(100);
    m_cfg.set_style(255);
    m_cfg.set_maxsize(4000);
    open();
    m_logger.log(8, "first line\n");
    const std::string before = text();
    const std::int64_t size = m_logger.output_object()->size();
    const std::size_t length = static_cast<std::size_t>(4000 - size + row.extra);
    // The line is exactly its text with style 256; a wide one has its space in front.
    const std::string body = std::string(length - (row.wide ? 2 : 1), 'x') + "\n";
    if (row.wide) {
        m_logger.log_msg_i_w(nullptr, 8, 256, std::wstring(body.begin(), body.end()).c_str());
    } else {
        m_logger.log_msg_i(nullptr, 8, 256, body.c_str());
    }
    const std::string line = (row.wide ? " " : "") + body;

    std::vector<fs::path> backups;
    for (const auto& entry : fs::directory_iterator(m_dir)) {
        if (entry.path() != m_file) {
            backups.push_back(entry.path());
        }
    }
    const std::string now = text();
    if (!row.rolls) {
        EXPECT_TRUE(backups.empty()) << row.what;
        EXPECT_EQ(now, before + line) << row.what;
        return;
    }
    ASSERT_EQ(backups.size(), 1u) << row.what;
    const std::string backup = read_text(backups[0]);
    EXPECT_EQ(backup.rfind(before, 0), 0u) << "the backup holds the old file";
    EXPECT_NE(backup.find("Continue-Time: ", before.size()), std::string::npos)
        << "and ends with the trailer";
    const std::string rule = std::string(61, '=') + "\n";
    EXPECT_EQ(now.rfind(rule, 0), 0u) << "the fresh file starts with the banner";
    EXPECT_NE(now.find("\tContinued-Time:\t"), std::string::npos);
    EXPECT_EQ(now.substr(now.rfind(rule) + rule.size()), line) << "and the line follows it";
}

INSTANTIATE_TEST_SUITE_P(Lines, Rollover,
                         testing::Values(RolloverRow{"narrow, fills exactly", 0, false, false},
                                         RolloverRow{"narrow, one too many", 1, false, true},
                                         RolloverRow{"wide, fills exactly", 0, true, false},
                                         RolloverRow{"wide, one too many", 1, true, true}));

} // namespace

namespace {

// A file output whose writes throw once armed.
class Throwing_Output : public Log_IO_FILE {
public:
    int write_text(const char* text) override {
        if (armed) {
            throw std::runtime_error("text");
        }
        return Log_IO_FILE::write_text(text);
    }
    int write_wide(const wchar_t* text) override {
        if (armed) {
            throw std::runtime_error("wide");
        }
        return Log_IO_FILE::write_wide(text);
    }
    bool armed = false;
};

} // namespace

// Both writers catch what the file output throws, whichever form the charset gives the line, and
// say so on standard output under their own names; the caller goes on.
TEST_F(Writer_Test, WhatTheFileOutputThrowsIsCaughtAndNamedByTheWriter) {
    for (const std::int32_t charset : {0, 1, 2}) {
        Throwing_Output output;
        m_cfg.set_output(log_output_file);
        m_cfg.set_charset(charset);
        ASSERT_EQ(m_logger.open(&m_cfg, &output, 0), 0) << charset;
        output.armed = true;
        testing::internal::CaptureStdout();
        log_inf(&m_logger, "narrow");
        log_inf_w(&m_logger, L"wide");
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "\nLog_Impl_T<IO, LOCK, CFG>::log_msg_i catch exception CATCHED.\n"
                  "\nLog_Impl_T<IO, LOCK, CFG>::log_msg_i_w catch exception CATCHED.\n")
            << charset;
        output.armed = false;
        m_logger.close();
    }
}
