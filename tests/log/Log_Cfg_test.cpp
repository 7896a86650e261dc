// The configuration record built in code: what its defaults make a logger do, copies,
// assign_from, accepts.
#include "Log_Impl_T_Fixture.h"
#include "log/Log_Cfg_T.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Cfg = Log_Cfg_T<Log_Cfg_Heap_Reg, Log_Cfg>;
using Items = std::vector<std::string>;

// What the defaults of a record built in code amount to: a logger opened with one writes
// critical errors, errors and warnings, not information, into its file after the header.
TEST(Log_Cfg, ALoggerOnTheDefaultsWritesErrorsAndWarningsAfterTheHeader) {
    TempDrives drives;
    const std::string file = TempDrives::text(drives.add(), "log\\app.log");
    const Cfg cfg(file.c_str(), "Running Information", 0);
    EXPECT_STREQ(cfg.section(), "logger"); // what load reads by default
    {
        Logger logger;
        ASSERT_EQ(logger.open(&cfg, nullptr, 0), 0);
        logger.log(1, "critical line\n");
        logger.log(2, "error line\n");
        logger.log(4, "warning line\n");
        logger.log(8, "information line\n");
        logger.log(16, "verbose line\n");
    }
    const std::string text = log_test::read_text(TempDrives::native(file));
    EXPECT_TRUE(text.starts_with(log_test::rule + "\n\tCorvell log file\n")) << text;
    for (const char* written : {"critical line", "error line", "warning line"}) {
        EXPECT_NE(text.find(written), std::string::npos) << written;
    }
    EXPECT_EQ(text.find("information line"), std::string::npos);
    EXPECT_EQ(text.find("verbose line"), std::string::npos);
}

TEST(Log_Cfg, StyleFollowsBinaryModes) {
    const struct {
        std::int32_t mode;
        std::uint32_t style;
    } rows[] = {{0, 255}, {1, 256}, {2, 255}, {3, 256}, {4, 255}, {-1, 255}};
    for (const auto& row : rows) {
        const Cfg cfg("x.log", "t", row.mode);
        EXPECT_EQ(cfg.mode(), row.mode);
        EXPECT_EQ(cfg.style(), row.style) << row.mode;
    }
}

TEST(Log_Cfg, NullTextsAreIgnored) {
    Cfg cfg(nullptr, nullptr, 0);
    EXPECT_STREQ(cfg.file(), "");
    EXPECT_STREQ(cfg.title(), "");
    cfg.set_file("a.log");
    cfg.set_title("T");
    cfg.set_file(nullptr);
    cfg.set_title(nullptr);
    EXPECT_STREQ(cfg.file(), "a.log");
    EXPECT_STREQ(cfg.title(), "T");
}

// The level is also the console's level: a later console_level setting is what tells them apart.
TEST(Log_Cfg, SettingTheLevelSetsTheConsoleLevelToo) {
    Cfg cfg("x.log", "t", 0);
    cfg.set_level(63);
    EXPECT_EQ(cfg.console_level(), 63u);
    cfg.set_console_level(1);
    EXPECT_EQ(cfg.level(), 63u);
    EXPECT_EQ(cfg.console_level(), 1u);
}

TEST(Log_Cfg, CopiesAreDeep) {
    Cfg original("a.log", "A", 2);
    original.set_include({"net"});
    original.set_exclude({"skip"});
    Cfg copy(original);
    Cfg assigned("b.log", "B", 0);
    assigned = original;
    original.set_file("changed.log");
    original.set_include({"other"});
    for (const Cfg* cfg : {&copy, &assigned}) {
        EXPECT_STREQ(cfg->file(), "a.log");
        EXPECT_STREQ(cfg->title(), "A");
        EXPECT_EQ(cfg->mode(), 2);
        EXPECT_EQ(cfg->include(), Items{"net"});
        EXPECT_EQ(cfg->exclude(), Items{"skip"});
    }
}

// A record made from no record selects no output: a logger opened with it writes no file, nor
// the folder the file would be in.
TEST(Log_Cfg, ALoggerOnARecordFromNothingWritesNothing) {
    TempDrives drives;
    const char c = drives.add();
    Cfg cfg(static_cast<const Log_Cfg*>(nullptr));
    EXPECT_EQ(cfg.output(), 0u);
    cfg.set_file(TempDrives::text(c, "log\\app.log").c_str());
    {
        Logger logger;
        ASSERT_EQ(logger.open(&cfg, nullptr, 0), 0);
        logger.log(1, "critical line\n");
    }
    EXPECT_FALSE(std::filesystem::exists(drives.folder(c) / "log"));
}

// A Log_Cfg that is not a Log_Cfg_T, to show assign_from goes through the interface.
class Fixed_Cfg : public Log_Cfg {
public:
    const char* text = "src";
    const char* file() const override { return text; }
    const char* title() const override { return text; }
    const char* config_file() const override { return "other.ini"; }
    const char* locale() const override { return text; }
    std::uint32_t maxsize() const override { return 100000; }
    bool overwrite() const override { return true; }
    std::uint32_t output() const override { return 3; }
    std::uint32_t level() const override { return 15; }
    std::uint32_t style() const override { return 61; }
    std::uint32_t subjects() const override { return 5; }
    bool flush() const override { return true; }
    std::int32_t maxcount() const override { return 4; }
    std::int32_t mode() const override { return 3; }
    bool head() const override { return false; }
    Log_Module module() const override { return -1; }
    std::uint32_t console_level() const override { return 1; }
    std::int32_t charset() const override { return 2; }
    std::int64_t start_time() const override { return 4102444800; }
    std::uint32_t start_tick() const override { return 77; }
};

TEST(Log_Cfg, AssignFromCopiesTheInterfaceValues) {
    Fixed_Cfg source;
    Cfg cfg("x.log", "t", 0);
    cfg.set_include({"net"});
    cfg.assign_from(&source);
    EXPECT_STREQ(cfg.file(), "src");
    EXPECT_STREQ(cfg.title(), "src");
    EXPECT_STREQ(cfg.locale(), "src");
    EXPECT_EQ(cfg.maxsize(), 100000u);
    EXPECT_TRUE(cfg.overwrite());
    EXPECT_EQ(cfg.output(), 3u);
    EXPECT_EQ(cfg.level(), 15u);
    EXPECT_EQ(cfg.style(), 61u);
    EXPECT_EQ(cfg.subjects(), 5u);
    EXPECT_TRUE(cfg.flush());
    EXPECT_EQ(cfg.maxcount(), 4);
    EXPECT_EQ(cfg.mode(), 3);
    EXPECT_FALSE(cfg.head());
    EXPECT_EQ(cfg.module(), -1);
    EXPECT_EQ(cfg.console_level(), 1u);
    EXPECT_EQ(cfg.charset(), 2);
    EXPECT_EQ(cfg.start_time(), 4102444800);
    EXPECT_EQ(cfg.start_tick(), 77u);
    // Not taken over.
    EXPECT_STREQ(cfg.config_file(), "");
    EXPECT_STREQ(cfg.section(), "logger");
    EXPECT_EQ(cfg.include(), Items{"net"});

    // Null texts of the source keep the record's texts; a null source changes nothing.
    source.text = nullptr;
    cfg.set_file("kept.log");
    cfg.assign_from(&source);
    EXPECT_STREQ(cfg.file(), "kept.log");
    EXPECT_STREQ(cfg.locale(), "src");
    cfg.set_output(9);
    cfg.assign_from(nullptr);
    EXPECT_EQ(cfg.output(), 9u);
}

TEST(Log_Cfg, FromPointerKeepsNoSectionOrConfigFile) {
    Cfg original("a.log", "A", 0);
    original.set_level(15);
    original.set_include({"net"});
    const Cfg copy(static_cast<const Log_Cfg*>(&original));
    EXPECT_STREQ(copy.file(), "a.log");
    EXPECT_EQ(copy.level(), 15u);
    EXPECT_EQ(copy.style(), 255u);
    EXPECT_STREQ(copy.locale(), ".ACP");
    EXPECT_STREQ(copy.section(), "");
    EXPECT_TRUE(copy.include().empty());
}

TEST(Log_Cfg, Accepts) {
    Cfg cfg("x.log", "t", 0);
    cfg.set_exclude({"secret", "noisy"});
    cfg.set_include({"net", "'a;b'"});
    const struct {
        const char* text;
        const char* tag;
        bool expected;
    } rows[] = {
        {"the net is up", nullptr, true},      // include entry in the text
        {"disk full", nullptr, false},         // matches no include entry
        {"disk full", "net", true},            // include entry equals the tag
        {"disk full", "Net", false},           // tags compare exactly
        {"disk full", "ne", false},            // the tag must equal the entry
        {"net secret", nullptr, false},        // exclude wins over include
        {"net", "noisy", false},               // exclude entry equals the tag
        {"quoted 'a;b' entry", nullptr, true}, // quotes are part of the entry
        {"a;b without quotes", nullptr, false},
        {nullptr, "net", true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(cfg.accepts(row.text, row.tag), row.expected)
            << (row.text ? row.text : "(null)") << " / " << (row.tag ? row.tag : "(null)");
    }

    Cfg open("x.log", "t", 0);
    EXPECT_TRUE(open.accepts("anything", nullptr));
    open.set_exclude({"thing"});
    EXPECT_FALSE(open.accepts("anything", nullptr));
    EXPECT_TRUE(open.accepts("other", "tag"));
}

} // namespace
