/*
 * Checks the banners that the logger writes at the start and end of a log, by opening it on a file
 * in a temporary drive, closing it and comparing the lines. A full log without messages has 11
 * lines: 7 of header, written on open, and 4 of trailer, written on close. The other tests vary
 * the settings that suppress the banners, lengthen the title or send the text through the wide
 * output.
 */
#include "Log_Impl_T_Fixture.h"
#include "platform/ModuleVersion.h"
#include "platform/ProcessInfo.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

// This test program carries a version, so the banner's "Version:" has something to show.
QUARVEL_PLATFORM_FILE_VERSION("0.0.0.7");

namespace {

namespace fs = std::filesystem;
using log_test::lines_of;
using log_test::read_text;
using log_test::rule;

// Builds the expected line from this process's own id, in decimal and with at least four hex
// digits: 255 gives "PID: 255 (0x00ff)". The casts match the argument types that the format
// demands.
std::string pid_line() {
    const auto pid = quarvel::platform::currentProcessId();
    char text[64];
    std::snprintf(text, sizeof text, "\tPID: %d (0x%04x)", static_cast<int>(pid), static_cast<unsigned>(pid));
    return text;
}

TEST(Log_Impl_T_Banner, HeaderAndTrailerLineByLine) {
    TempDrives drives;
    const fs::path file = drives.folder(drives.add()) / "app.log";
    {
        Logger logger;
        const Log_Cfg_Reg cfg(file.string().c_str(), "Running Information", 0);
        ASSERT_EQ(logger.open(&cfg, nullptr, 0), 0);
    } // the destructor closes
    const std::string bytes = TempDrives::read(file);
    // The first line feed must directly follow the first CR, so a bare line feed before it would
    // fail the test.
    EXPECT_EQ(bytes.find("\n"), bytes.find("\r\n") + 1); // text mode: CR LF on disk

    // Three two-digit groups for the day, three for the time, then milliseconds padded to three
    // digits; the values themselves are not checked.
    const std::string clock = "\\d{2}/\\d{2}/\\d{2}-\\d{2}:\\d{2}:\\d{2} \\d{3}";
    const auto lines = lines_of(read_text(file));
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], rule);
    EXPECT_EQ(lines[1], "\tCorvell log file");
    EXPECT_EQ(lines[2], "\tSubject:\tRunning Information");
    EXPECT_TRUE(std::regex_match(lines[3], std::regex("\tCreated-Time:\t" + clock))) << lines[3];
    EXPECT_EQ(lines[4], "\tApplication:\t" + module_file_name(0));
    EXPECT_TRUE(lines[4].starts_with("\tApplication:\tZ:\\")) << lines[4]; // the executable, in drive form
    EXPECT_EQ(lines[5], pid_line() + " Version: 0.0.0.7");
    EXPECT_EQ(lines[6], rule);
    EXPECT_EQ(lines[7], rule);
    EXPECT_TRUE(std::regex_match(lines[8], std::regex("\tRunning Information End-Time: " + clock)))
        << lines[8];
    EXPECT_EQ(lines[9], pid_line());
    EXPECT_EQ(lines[10], rule);
}

TEST(Log_Impl_T_Banner, NoBannersWithThePlainStyleOrWithoutHead) {
    struct Row {
        std::uint32_t style;
        bool head;
    };
    // Either setting is enough alone: the first row leaves the head on and uses style 256, the
    // second has another style and turns the head off.
    for (const Row row : {Row{256, true}, Row{255, false}}) {
        TempDrives drives;
        const fs::path file = drives.folder(drives.add()) / "app.log";
        Logger logger;
        Log_Cfg_Reg cfg(file.string().c_str(), "Running Information", 0);
        cfg.set_style(row.style);
        cfg.set_head(row.head);
        ASSERT_EQ(logger.open(&cfg, nullptr, 0), 0);
        logger.write_raw("line\n", 5);
        // The lock is held around the rollover, as it is by code that writes messages.
        logger.lock(-1);
        EXPECT_EQ(logger.rollover(), 0);
        logger.unlock();
        logger.write_raw("next\n", 5);
        logger.close();
        // The rollover moved "line" to the second file and began app.log anew, and that new file
        // has no banner either.
        EXPECT_EQ(read_text(file), "next\n") << row.style;
        const auto files = log_test::files_in(file.parent_path());
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[0], "app.log");
        EXPECT_EQ(read_text(file.parent_path() / files[1]), "line\n");
    }
}

// Fields too long for the banner buffer are cut; the banner keeps all its lines and rules.
TEST(Log_Impl_T_Banner, ALongTitleStillGivesAWholeBanner) {
    TempDrives drives;
    const fs::path file = drives.folder(drives.add()) / "app.log";
    Logger logger;
    const std::string title(5000, 'T');
    const Log_Cfg_Reg cfg(file.string().c_str(), title.c_str(), 0);
    ASSERT_EQ(logger.open(&cfg, nullptr, 0), 0);
    logger.close();
    const auto lines = lines_of(read_text(file));
    ASSERT_EQ(lines.size(), 11u);
    // The title is cut to 1024 characters here and again in the trailer, while the lines after it
    // stay complete.
    EXPECT_EQ(lines[2], "\tSubject:\t" + std::string(1024, 'T'));
    EXPECT_EQ(lines[6], rule);
    EXPECT_TRUE(lines[8].starts_with("\t" + std::string(1024, 'T') + " End-Time: "));
    EXPECT_EQ(lines[10], rule);
}

// With charset 2 the banner goes through the wide output; in a text mode that is the same text.
TEST(Log_Impl_T_Banner, WideBannerReadsTheSame) {
    TempDrives drives;
    const fs::path file = drives.folder(drives.add()) / "app.log";
    Logger logger;
    Log_Cfg_Reg cfg(file.string().c_str(), "Wide Title", 0);
    cfg.set_charset(2);
    ASSERT_EQ(logger.open(&cfg, nullptr, 0), 0);
    logger.close();
    const auto lines = lines_of(read_text(file));
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[2], "\tSubject:\tWide Title");
    EXPECT_EQ(lines[9], pid_line());
}

} // namespace
