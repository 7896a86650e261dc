// The configuration record built in code: defaults, copies, assign_from, setters, accepts.
#include "log/Log_Cfg_T.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Cfg = Log_Cfg_T<Log_Cfg_Heap_Reg, Log_Cfg>;
using Items = std::vector<std::string>;

TEST(Log_Cfg, MainConstructorDefaults) {
    const Cfg cfg("marn.log", "Running Information", 0);
    const Log_Cfg& view = cfg;
    EXPECT_STREQ(view.file(), "marn.log");
    EXPECT_STREQ(view.title(), "Running Information");
    EXPECT_STREQ(view.config_file(), "");
    EXPECT_STREQ(view.locale(), ".ACP");
    EXPECT_EQ(view.maxsize(), 10485760u);
    EXPECT_FALSE(view.overwrite());
    EXPECT_EQ(view.output(), 1u);
    EXPECT_EQ(view.level(), 7u);
    EXPECT_EQ(view.style(), 255u);
    EXPECT_EQ(view.subjects(), 0xFFFFFFFFu);
    EXPECT_FALSE(view.flush());
    EXPECT_EQ(view.maxcount(), 20);
    EXPECT_EQ(view.mode(), 0);
    EXPECT_TRUE(view.head());
    EXPECT_EQ(view.module(), 0);
    EXPECT_EQ(view.console_level(), 7u);
    EXPECT_EQ(view.charset(), 0);
    EXPECT_EQ(view.start_time(), 0);
    EXPECT_EQ(view.start_tick(), 0u);
    EXPECT_STREQ(cfg.section(), "logger");
    EXPECT_EQ(cfg.config_time(), 0);
    EXPECT_TRUE(cfg.include().empty());
    EXPECT_TRUE(cfg.exclude().empty());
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

TEST(Log_Cfg, Setters) {
    Cfg cfg("x.log", "t", 0);
    cfg.set_output(6);
    cfg.set_level(63);
    cfg.set_flush(true);
    cfg.set_style(61);
    cfg.set_module(-1);
    cfg.set_start_time(4102444800);
    cfg.set_start_tick(0xFFFFFFF0u);
    EXPECT_EQ(cfg.output(), 6u);
    EXPECT_EQ(cfg.level(), 63u);
    EXPECT_EQ(cfg.console_level(), 63u);
    EXPECT_TRUE(cfg.flush());
    EXPECT_EQ(cfg.style(), 61u);
    EXPECT_EQ(cfg.module(), -1);
    EXPECT_EQ(cfg.start_time(), 4102444800);
    EXPECT_EQ(cfg.start_tick(), 0xFFFFFFF0u);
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

TEST(Log_Cfg, FromNullPointerEverythingEmpty) {
    const Cfg cfg(static_cast<const Log_Cfg*>(nullptr));
    EXPECT_STREQ(cfg.file(), "");
    EXPECT_STREQ(cfg.title(), "");
    EXPECT_STREQ(cfg.locale(), "");
    EXPECT_STREQ(cfg.section(), "");
    EXPECT_STREQ(cfg.config_file(), "");
    EXPECT_EQ(cfg.maxsize(), 0u);
    EXPECT_EQ(cfg.maxcount(), 0);
    EXPECT_EQ(cfg.output(), 0u);
    EXPECT_EQ(cfg.level(), 0u);
    EXPECT_EQ(cfg.style(), 0u);
    EXPECT_EQ(cfg.subjects(), 0u);
    EXPECT_FALSE(cfg.head());
    EXPECT_EQ(cfg.console_level(), 0u);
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
