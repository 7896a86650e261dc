// Loading a configuration from real option files in a temporary directory.
#include "log/Log_Cfg_T.h"
#include "support/ScopedEnv.h"
#include "support/SystemCalls.h"
#include "support/TempDir.h"
#include "support/TempDrives.h"
#include "support/Utf16Bytes.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;
using quarvel::test::utf16leFile;

namespace {

using Cfg = Log_Cfg_T<Log_Cfg_Heap_Reg, Log_Cfg>;
using Items = std::vector<std::string>;

// Each test gets its own temporary directory. `dir` is derived from `temp`, so `temp` must stay
// declared before it.
class Log_Cfg_Load : public ::testing::Test {
protected:
    // Binary mode keeps CR, LF, NUL and Ctrl-Z bytes exactly as a test spells them. A second call
    // with the same name replaces the earlier file, which the row loops rely on.
    std::string write(const std::string& body, const std::string& name = "log.ini") {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << body;
        return path.string();
    }
    // A failed ASSERT returns only from this helper, not from the test that called it, and needs
    // the void return type.
    static void set_time(const std::string& path, std::int64_t seconds) {
        ASSERT_TRUE(quarvel::test::setModificationTime(path, seconds));
    }
    // A configuration built as the logger builds its own, loaded from [logger] of `body`.
    Cfg loaded(const std::string& body) {
        // The null section makes load use the record's own default, "logger". EXPECT is used
        // because ASSERT cannot return from a function that yields a value. The temporary path
        // string lives until the load call has ended.
        Cfg cfg("marn.log", "Running Information", 0);
        EXPECT_EQ(cfg.load(nullptr, write("[logger]\n" + body).c_str()), 0);
        return cfg;
    }
    quarvel::test::TempDir temp;
    const fs::path dir = temp.path();
    quarvel::test::ScopedEnv drives{"QUARVEL_DRIVES", std::nullopt};
};

// The 64-bit result holds both signed and unsigned 32-bit fields without wrapping: `level=-1` is
// expected as 4294967295, while `maxcount=-1` is expected as -1.
struct Row {
    const char* body;
    std::function<std::int64_t(const Cfg&)> field;
    std::int64_t expected;
};

// These small functions give the most used getters one common signature, so a table row can name
// them. Fields used less often have a lambda in their row.
std::int64_t level(const Cfg& c) {
    return c.level();
}
std::int64_t console(const Cfg& c) {
    return c.console_level();
}
std::int64_t style(const Cfg& c) {
    return c.style();
}
std::int64_t maxsize(const Cfg& c) {
    return c.maxsize();
}

// Every word and number form, one key at a time.
const std::vector<Row> rows = {
    {"level=info", level, 15},
    {"level=info", console, 15},
    {"level=low", level, 7},
    {"level=warning", level, 7},
    {"level=normal", level, 15},
    {"level=medium", level, 15},
    {"level=DETAIL", level, 63},
    {"level=debug", level, 63},
    {"level=all", level, 0xFFFFFFFF},
    {"level=full", level, 0xFFFFFFFF},
    {"level=none", level, 0},
    {"level=none", console, 0},
    {"level=verbose", level, 0},
    {"level=0", level, 0},
    {"level=0x10", level, 16},
    {"level=0x3f", level, 63},
    {"level=010", level, 8},
    {"level=  12abc", level, 12},
    {"level=+5", level, 5},
    {"level=-1", level, 0xFFFFFFFF},
    {"level=99999999999", level, 0x7FFFFFFF},
    {"level=-99999999999", level, 0x80000000},
    {"level=\"debug\"", level, 63},
    {"level= debug ", level, 63},
    {"level=debug\nconsole_level=none", console, 0},
    {"level=debug\nconsole_level=none", level, 63},
    {"level=15\nconsole_level=3", console, 3},
    {"level=15\nconsole_level=info", console, 15},
    {"console_level=debug", console, 63},
    {"console_level=debug", level, 7},
    {"console_level=0x20", console, 32},
    {"style=short", style, 61},
    {"style=simple", style, 61},
    {"style=long", style, 126},
    {"style=normal", style, 126},
    {"style=all", style, 255},
    {"style=FULL", style, 255},
    {"style=none", style, 256},
    {"style=300", style, 300},
    {"style=7", style, 7},
    {"style=0", style, 0},
    {"style=0x100", style, 256},
    {"style=unknown", style, 0},
    {"maxsize=1000", maxsize, 81920},
    {"maxsize=81919", maxsize, 81920},
    {"maxsize=81921", maxsize, 81921},
    {"maxsize=-1", maxsize, 4294967295},
    {"maxsize=0x100000", maxsize, 1048576},
    {"maxsize=big", maxsize, 81920},
    {"output=0x6", [](const Cfg& c) { return c.output(); }, 6},
    {"subjects=0", [](const Cfg& c) { return c.subjects(); }, 0},
    {"subjects=-2", [](const Cfg& c) { return c.subjects(); }, 0xFFFFFFFE},
    {"maxcount=3", [](const Cfg& c) { return c.maxcount(); }, 3},
    {"maxcount=-1", [](const Cfg& c) { return c.maxcount(); }, -1},
    {"mode=02", [](const Cfg& c) { return c.mode(); }, 2},
    {"overwrite=1", [](const Cfg& c) { return c.overwrite(); }, 1},
    {"overwrite=0x0", [](const Cfg& c) { return c.overwrite(); }, 0},
    {"overwrite=yes", [](const Cfg& c) { return c.overwrite(); }, 0},
    {"flush=7", [](const Cfg& c) { return c.flush(); }, 1},
    {"head=0", [](const Cfg& c) { return c.head(); }, 0},
    {"head=1", [](const Cfg& c) { return c.head(); }, 1},
    {"charset=2", [](const Cfg& c) { return c.charset(); }, 2},
    {"charset=1", [](const Cfg& c) { return c.charset(); }, 1},
    {"charset=3", [](const Cfg& c) { return c.charset(); }, 0},
    {"charset=-1", [](const Cfg& c) { return c.charset(); }, 0},
};

TEST_F(Log_Cfg_Load, EachWordAndNumberForm) {
    // A fresh record per row keeps one row's settings out of the next. The numbers follow C
    // prefixes, so `010` is 8 and `0x10` is 16, and parsing stops at the first other character, so
    // `  12abc` is 12. An unknown word gives 0, not the default. A maxsize below 81920 is raised
    // to it, hence `maxsize=big` ends there too.
    for (const Row& row : rows) {
        EXPECT_EQ(row.field(loaded(row.body)), row.expected) << row.body;
    }
}

// Option files as the profile reader takes them: output, level and style read right.
struct FileRow {
    const char* what;
    // The length is part of the string, so rows with embedded NULs need the `s` suffix. Without it
    // the literal would end at its first NUL and the rest of the file would be lost.
    std::string bytes;
    std::uint32_t output;
    std::uint32_t level;
    std::uint32_t style;
};

// Rows that expect 1, 7 and 255 show the defaults left in place. The first line naming a key
// decides, even without an equals sign: after a bare `output`, the later `output=0` is not used.
// In the row with blanks before a NUL, `2 ` still parses as 2, but `debug ` with its blank matches
// no word and gives 0.
const FileRow file_rows[] = {
    {"LF lines", "[logger]\noutput=2\nlevel=info\nstyle=short\n", 2, 15, 61},
    {"lone CR lines", "[logger]\routput=0\rlevel=debug\rstyle=long\r", 0, 63, 126},
    {"CR LF lines", "[logger]\r\noutput=3\r\nlevel=0x10\r\nstyle=none\r\n", 3, 16, 256},
    {"a NUL value is empty, so absent", "[logger]\noutput=\0\nlevel=\0x\nstyle=\0\n"s, 1, 7, 255},
    {"a NUL ends the value", "[logger]\noutput=2\0x\nlevel=debug\0junk\nstyle=short\0\n"s, 2, 63, 61},
    {"blanks before a NUL stay, so no word matches",
     "[logger]\noutput=2 \0\nlevel=debug \0x\nstyle=short \0\n"s, 2, 0, 0},
    {"Ctrl-Z is a blank", "[logger]\r\noutput=2\x1A\r\nlevel=info\x1A\r\nstyle=short\x1A", 2, 15, 61},
    {"a closing Ctrl-Z line", "[logger]\r\noutput=2\r\nlevel=info\r\nstyle=short\r\n\x1A", 2, 15, 61},
    {"keys without = keep the defaults", "[logger]\noutput\nlevel\nstyle\noutput=0\nlevel=9\nstyle=7\n", 1, 7,
     255},
    {"keys before the first header are in no named section", "output=0\nlevel=9\n[logger]\nstyle=7\n", 1, 7,
     7},
    {"UTF-16LE", utf16leFile(u"[Logger]\r\nOUTPUT = 2\r\nlevel = detail\r\nstyle = 'full'\r\n"), 2, 63, 255},
    {"UTF-16LE with a NUL", utf16leFile(u"[logger]\routput=0\rlevel=info\0x\rstyle=simple\r"s), 0, 15, 61},
};

TEST_F(Log_Cfg_Load, OptionFilesAsTheProfileReaderTakesThem) {
    for (const FileRow& row : file_rows) {
        Cfg cfg("marn.log", "Running Information", 0);
        // ASSERT stops the test when a load fails, so the getters below are not compared on a
        // record that was not loaded.
        ASSERT_EQ(cfg.load("logger", write(row.bytes).c_str()), 0) << row.what;
        EXPECT_EQ(cfg.output(), row.output) << row.what;
        EXPECT_EQ(cfg.level(), row.level) << row.what;
        EXPECT_EQ(cfg.style(), row.style) << row.what;
    }
}

TEST_F(Log_Cfg_Load, WholeOptionFile) {
    Cfg cfg("marn.log", "Running Information", 0);
    // The `level=none` under [other] must not reach the record. The header `[ Logger ]` still
    // matches "logger" despite its blanks and capital, and keys match without case as well.
    const std::string file = write("; the logger's options\n"
                                   "[other]\nlevel=none\n"
                                   "[ Logger ]\n"
                                   "Output = 3\n"
                                   "subjects=0x0f\n"
                                   "maxsize=200000\n"
                                   "overwrite=1\n"
                                   "flush=1\n"
                                   "maxcount=5\n"
                                   "mode=1\n"
                                   "head=0\n"
                                   "locale=de_DE.UTF-8\n"
                                   "charset=1\n"
                                   "level=detail\n"
                                   "style=short\n"
                                   "console_level=low\n"
                                   "title=\"My Title\"\n"
                                   "file=C:\\logs\\app.log\n"
                                   "include=net;'a;b', ,x\n"
                                   "exclude=secret\n");
    ASSERT_EQ(cfg.load(nullptr, file.c_str()), 0);
    EXPECT_EQ(cfg.output(), 3u);
    EXPECT_EQ(cfg.subjects(), 15u);
    EXPECT_EQ(cfg.maxsize(), 200000u);
    EXPECT_TRUE(cfg.overwrite());
    EXPECT_TRUE(cfg.flush());
    EXPECT_EQ(cfg.maxcount(), 5);
    EXPECT_EQ(cfg.mode(), 1);
    EXPECT_FALSE(cfg.head());
    EXPECT_STREQ(cfg.locale(), "de_DE.UTF-8");
    EXPECT_EQ(cfg.charset(), 1);
    EXPECT_EQ(cfg.level(), 63u);
    EXPECT_EQ(cfg.style(), 61u);
    // `level=detail` alone would give the console 63 as well. The separate console_level key then
    // lowers it to 7 and leaves the level at 63.
    EXPECT_EQ(cfg.console_level(), 7u);
    EXPECT_STREQ(cfg.title(), "My Title");
    EXPECT_STREQ(cfg.file(), "C:\\logs\\app.log");
    // Quotes around a single value such as the title are removed, but list entries keep theirs.
    // The quoted semicolon does not split, and the blank entry between the two commas is dropped.
    EXPECT_EQ(cfg.include(), (Items{"net", "'a;b'", "x"}));
    EXPECT_EQ(cfg.exclude(), Items{"secret"});
    EXPECT_STREQ(cfg.config_file(), file.c_str());
    // The section keeps the record's own spelling, not the one in the file's header.
    EXPECT_STREQ(cfg.section(), "logger");
}

TEST_F(Log_Cfg_Load, AbsentKeysAndEmptyValues) {
    Cfg cfg("marn.log", "Running Information", 0);
    // These values differ from the defaults, so the checks can tell a kept value from one that was
    // reset.
    cfg.set_flush(true);
    cfg.set_overwrite(true);
    cfg.set_head(false);
    cfg.set_charset(2);
    cfg.set_level(15);
    cfg.set_maxcount(4);
    ASSERT_EQ(
        cfg.load(nullptr, write("[logger]\nlevel=\ntitle=\nfile=\nlocale=\nmaxcount=\ninclude=\n").c_str()),
        0);
    // Overwrite and flush go back to false unless named; head and charset keep their values.
    EXPECT_FALSE(cfg.flush());
    EXPECT_FALSE(cfg.overwrite());
    EXPECT_FALSE(cfg.head());
    EXPECT_EQ(cfg.charset(), 2);
    // An empty value counts as absent, so `level=` leaves 15 rather than giving 0. The console
    // level is 15 too because set_level sets both.
    EXPECT_EQ(cfg.level(), 15u);
    EXPECT_EQ(cfg.console_level(), 15u);
    EXPECT_EQ(cfg.maxcount(), 4);
    EXPECT_STREQ(cfg.title(), "Running Information");
    EXPECT_STREQ(cfg.file(), "marn.log");
    EXPECT_STREQ(cfg.locale(), ".ACP");
    EXPECT_TRUE(cfg.include().empty());
}

TEST_F(Log_Cfg_Load, ListsAppendOnEveryLoad) {
    Cfg cfg("marn.log", "t", 0);
    const std::string file = write("[logger]\ninclude=a,b\n");
    ASSERT_EQ(cfg.load(nullptr, file.c_str()), 0);
    // Without arguments load reads the remembered file and section again. It does not clear the
    // lists first, so a caller that reloads gets the entries twice unless it empties them itself.
    ASSERT_EQ(cfg.load(), 0);
    EXPECT_EQ(cfg.include(), (Items{"a", "b", "a", "b"}));
}

TEST_F(Log_Cfg_Load, ValuesAreCutTo1023) {
    const std::string title(1500, 't');
    const Cfg cfg = loaded("title=" + title + "\ninclude=" + std::string(500, 'i') + ";x\n");
    // Single values and list entries have different limits. The title of 1500 characters is cut to
    // 1023, while the list entry of 500 is cut to 399. The 101 characters cut off do not become an
    // entry of their own, and `x` after the semicolon is still found.
    EXPECT_EQ(std::string(cfg.title()), title.substr(0, 1023));
    EXPECT_EQ(cfg.include(), (Items{std::string(399, 'i'), "x"}));
}

TEST_F(Log_Cfg_Load, SectionArgumentAndDriveForm) {
    TempDrives mapped;
    const char c = mapped.add();
    // The two sections hold different levels, so the level read shows which section was used.
    TempDrives::write(mapped.folder(c) / "app" / "x.ini", "[logger]\nlevel=1\n[Mine]\nlevel=2\n");
    const std::string file = TempDrives::text(c, "app\\x.ini");
    Cfg cfg("marn.log", "t", 0);
    ASSERT_EQ(cfg.load("mine", file.c_str()), 0);
    EXPECT_EQ(cfg.level(), 2u);
    EXPECT_STREQ(cfg.section(), "mine");
    // The record keeps the drive form it was given, not the native path behind it. The section
    // likewise stays "mine", although the header says [Mine].
    EXPECT_EQ(std::string(cfg.config_file()), file);
    // Without arguments the same section of the same file is read again.
    cfg.set_level(9);
    // The level set to 9 in between must turn back to 2, which proves that the file was really
    // read again.
    ASSERT_EQ(cfg.load(), 0);
    EXPECT_EQ(cfg.level(), 2u);
    // The same file is named with forward slashes this time, and the explicit section replaces the
    // remembered "mine".
    ASSERT_EQ(cfg.load("logger", (std::string(1, c) + ":/app/x.ini").c_str()), 0);
    EXPECT_EQ(cfg.level(), 1u);
}

TEST_F(Log_Cfg_Load, MissingFileKeepsTheCodeValues) {
    Cfg cfg("marn.log", "t", 0);
    cfg.set_level(15);
    cfg.set_flush(true);
    cfg.set_maxsize(1000);
    // A missing file is not an error: load returns 0 and handles every key as absent. The level
    // stays 15, but flush still falls back to false and a maxsize of 1000 still ends at 81920. A
    // config time of 0 stands for a file that is not there.
    EXPECT_EQ(cfg.load("logger", (dir / "missing.ini").string().c_str()), 0);
    EXPECT_EQ(cfg.level(), 15u);
    EXPECT_FALSE(cfg.flush());
    EXPECT_EQ(cfg.maxsize(), 81920u);
    EXPECT_EQ(cfg.config_time(), 0);
}

TEST_F(Log_Cfg_Load, RelativeNamesResolveAgainstTheLibrary) {
    std::string library_dir;
    module_directory(library_dir, -1);
    // With an empty directory the comparison below would also pass for a name that was never
    // resolved, so the test stops here.
    ASSERT_FALSE(library_dir.empty());

    Cfg cfg("marn.log", "t", 0);
    ASSERT_EQ(cfg.load(nullptr, "sub\\log.ini"), 0);
    EXPECT_EQ(std::string(cfg.config_file()), library_dir + "sub/log.ini");

    // An empty name resolves to the library's directory, where nothing can be read.
    Cfg empty("marn.log", "t", 0);
    empty.set_flush(true);
    empty.set_overwrite(true);
    empty.set_maxsize(100);
    empty.set_level(15);
    empty.set_head(false);
    // Neither a file nor a section was ever given, yet load succeeds and follows the same rules as
    // for a missing file.
    ASSERT_EQ(empty.load(), 0);
    EXPECT_EQ(std::string(empty.config_file()), library_dir);
    // The path names an existing directory, but its time counts as 0. The next check finds 0 again
    // and so reports no change.
    EXPECT_EQ(empty.config_time(), 0);
    EXPECT_FALSE(empty.config_changed());
    EXPECT_FALSE(empty.flush());
    EXPECT_FALSE(empty.overwrite());
    EXPECT_EQ(empty.maxsize(), 81920u);
    EXPECT_EQ(empty.level(), 15u);
    EXPECT_FALSE(empty.head());
    EXPECT_STREQ(empty.title(), "t");
}

TEST_F(Log_Cfg_Load, AJoinPast259KeepsTheName) {
    // The 300 characters already exceed 259 before any directory is put in front. The name is then
    // stored as given, neither joined nor cut, and load still returns 0.
    const std::string name(300, 'n');
    Cfg cfg("marn.log", "t", 0);
    ASSERT_EQ(cfg.load(nullptr, name.c_str()), 0);
    EXPECT_EQ(cfg.config_file(), name);
}

TEST_F(Log_Cfg_Load, ConfigChangedFollowsTheModificationTime) {
    const std::string file = write("[logger]\nlevel=15\n");
    // The value exceeds 2147483647, the largest signed 32-bit number, so a time narrowed to that
    // type would not compare equal.
    set_time(file, 4102444800); // past the 32-bit range
    Cfg cfg("marn.log", "t", 0);
    ASSERT_EQ(cfg.load(nullptr, file.c_str()), 0);
    EXPECT_EQ(cfg.config_time(), 4102444800);
    EXPECT_FALSE(cfg.config_changed());

    set_time(file, 4102444801);
    // config_changed also stores the time it finds, so each change is reported once: true at
    // first, then false, without a load in between. A caller must act on the first true.
    EXPECT_TRUE(cfg.config_changed());
    EXPECT_EQ(cfg.config_time(), 4102444801);
    EXPECT_FALSE(cfg.config_changed());

    fs::remove(file);
    // Removing the file moves the time to 0, which counts as one change like any other.
    EXPECT_TRUE(cfg.config_changed());
    EXPECT_EQ(cfg.config_time(), 0);
    EXPECT_FALSE(cfg.config_changed());

    // Copies through the interface forget the time.
    write("[logger]\n");
    set_time(file, 5000);
    // This call stores the time 5000, so that the 0 after assign_from is a real reset. The record
    // keeps its file path, and the next check therefore sees 5000 against 0 and reports a change.
    ASSERT_TRUE(cfg.config_changed());
    Cfg other("o.log", "o", 0);
    cfg.assign_from(&other);
    EXPECT_EQ(cfg.config_time(), 0);
    EXPECT_TRUE(cfg.config_changed());
}

// A source that cannot be opened; the INI source always opens.
struct Closed_Source {
    // The configuration template creates its source itself, so the test has no object to ask and
    // counts in a static member. The count is never set back.
    static inline int closes = 0;
    int open(const char*, const char*) { return -1; }
    int read_value(const char*, std::string&, const char* = nullptr) { return 0; }
    int read_list(const char*, std::vector<std::string>&) { return 0; }
    int close() { return ++closes, 0; }
};

TEST_F(Log_Cfg_Load, SourceThatCannotOpen) {
    Log_Cfg_T<Closed_Source, Log_Cfg> cfg("marn.log", "t", 0);
    cfg.set_flush(true);
    // The result of open is passed on, and close runs even though open failed. The section is
    // stored before opening, but the file name stays empty and flush keeps its true, so the resets
    // of a normal load have not happened.
    EXPECT_EQ(cfg.load("other", "x.ini"), -1);
    EXPECT_EQ(Closed_Source::closes, 1);
    EXPECT_STREQ(cfg.section(), "other");
    EXPECT_STREQ(cfg.config_file(), "");
    EXPECT_TRUE(cfg.flush());
}

} // namespace
