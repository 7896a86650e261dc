#include "Log_Impl_T_Fixture.h"
#include "Log_Lock_Probe.h"
#include "Log_Test_Locale.h"
#include "platform/Clock.h"
#include "support/ScopedEnv.h"

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;
using log_test::lines_of;
using log_test::read_text;

Log_Cfg_Reg settings_for(const std::string& file, std::uint32_t output = 1) {
    Log_Cfg_Reg cfg(file.c_str(), "Running Information", 0);
    cfg.set_output(output);
    return cfg;
}

TEST(Log_Impl_T_Core, OpenCreatesTheMissingDirectoriesAndWritesTheCreatedHeader) {
    TempDrives drives;
    const char c = drives.add();
    const fs::path root = drives.folder(c);
    // A drive-form name and a native one.
    for (const std::string& file :
         {TempDrives::text(c, "a\\b\\log\\app.log"), (root / "n/log/app.log").string()}) {
        Logger logger;
        const Log_Cfg_Reg cfg = settings_for(file);
        ASSERT_EQ(logger.open(&cfg, nullptr, 0), 0) << file;
        ASSERT_NE(logger.output_object(), nullptr);
        EXPECT_EQ(logger.output_object()->get_cfg(), &logger.config());
        logger.close();
        EXPECT_EQ(logger.output_object(), nullptr);
        const auto lines = lines_of(read_text(TempDrives::native(file)));
        ASSERT_GE(lines.size(), 4u) << file;
        EXPECT_EQ(lines[1], "\tCorvell log file");
        EXPECT_TRUE(lines[3].starts_with("\tCreated-Time:\t")) << lines[3];
    }
    EXPECT_TRUE(fs::is_directory(root / "a/b/log"));
    EXPECT_TRUE(fs::is_directory(root / "n/log"));
}

TEST(Log_Impl_T_Core, AnOutputThatCannotOpenIsKeptAndWritesNothing) {
    TempDrives drives;
    Logger logger;
    const Log_Cfg_Reg cfg = settings_for("Q:\\log\\app.log"); // no such drive
    EXPECT_NE(logger.open(&cfg, nullptr, 0), 0);
    ASSERT_NE(logger.output_object(), nullptr);
    EXPECT_EQ(logger.write_raw("x", 1), 0);
    EXPECT_EQ(logger.close(), 0);
}

TEST(Log_Impl_T_Core, LockNameIsTheTitleAndAFreshGuid) {
    const std::regex form(
        "Marn_Logger_Mutex_Running_Information_[0-9A-F]{8}_[0-9A-F]{4}_[0-9A-F]{4}_[0-9A-F]{4}_"
        "[0-9A-F]{12}");
    Logger logger;
    std::set<std::string> names;
    for (int i = 0; i < 3; ++i) {
        const Log_Cfg_Reg cfg = settings_for("unused.log", 0);
        ASSERT_EQ(logger.open(&cfg, nullptr, 0), 0);
        ASSERT_NE(logger.lock_object(), nullptr);
        const std::string name = logger.lock_object()->name();
        EXPECT_TRUE(std::regex_match(name, form)) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 3u); // every open makes a lock of its own

    // A long title is cut so that the name still fits and keeps its GUID whole.
    Log_Cfg_Reg cfg = settings_for("unused.log", 0);
    cfg.set_title(std::string(300, 't').c_str());
    ASSERT_EQ(logger.open(&cfg, nullptr, 0), 0);
    const std::string name = logger.lock_object()->name();
    EXPECT_EQ(name.size(), 251u);
    EXPECT_TRUE(std::regex_match(name, std::regex("Marn_Logger_Mutex_t+_[0-9A-F_]{36}"))) << name;
}

TEST(Log_Impl_T_Core, LockSlotsForwardToTheLock) {
    Logger logger;
    EXPECT_EQ(logger.lock(-1), -1);
    EXPECT_EQ(logger.unlock(), -1);
    const Log_Cfg_Reg cfg = settings_for("unused.log", 0);
    ASSERT_EQ(logger.open(&cfg, nullptr, 0), 0);

    ASSERT_EQ(logger.lock(-1), 0);
    ASSERT_EQ(logger.lock(0), 0); // recursive for its holder
    const std::string name = logger.lock_object()->name();
    int while_held = -1;
    std::thread([&] {
        while_held = logger.lock(50); // times out: the caller goes on, owning nothing
        logger.unlock();
    }).join();
    EXPECT_EQ(while_held, 0);
    EXPECT_TRUE(log_test::held_elsewhere(name));
    logger.unlock();
    EXPECT_TRUE(log_test::held_elsewhere(name)) << "one level left";
    logger.unlock();
    EXPECT_FALSE(log_test::held_elsewhere(name));

    int after = -1;
    std::thread([&] {
        after = logger.lock(-1);
        if (after == 0) {
            logger.unlock();
        }
    }).join();
    EXPECT_EQ(after, 0);
}

// UTC for the length of a test, then the time zone there was.
struct TimeZoneUtc {
    TimeZoneUtc() { ::tzset(); }
    ~TimeZoneUtc() {
        zone.set(zone.previous());
        ::tzset();
    }
    quarvel::test::ScopedEnv zone{"TZ", "UTC0"};
};

std::string utc_text(std::int64_t seconds, const char* format) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    const std::tm tm = *std::gmtime(&t); // the tests' own thread only
    char text[64];
    std::strftime(text, sizeof text, format, &tm);
    return text;
}

// True when text is the file-form time of a second in [from, from + 2].
bool near(const std::string& text, std::int64_t from) {
    for (std::int64_t s = from; s <= from + 2; ++s) {
        if (text == utc_text(s, "%Y-%m-%d_%H-%M-%S")) {
            return true;
        }
    }
    return false;
}

TEST(Log_Impl_T_Core, ClockRunsFromItsAnchor) {
    TimeZoneUtc utc;
    Logger logger;
    char text[log_time_text_size];

    // An anchor at a whole hour one to two hours back, taken 5123 ms ago by the tick count: the
    // clock runs from the anchor, not from the wall clock (as after a change of the system clock).
    const std::int64_t hour = std::time(nullptr) / 3600 * 3600 - 3600;
    Log_Cfg_Reg cfg = settings_for("unused.log", 0);
    cfg.set_start_time(hour);
    cfg.set_start_tick(quarvel::platform::tickCount() - 5123);
    ASSERT_EQ(logger.open(&cfg, nullptr, 0), 0);
    EXPECT_TRUE(near(logger.time_text(text, true, false), hour + 5)) << text;
    logger.time_text(text, false, false);
    const std::string day = utc_text(hour, "%y/%m/%d-%H:00:");
    EXPECT_TRUE(std::regex_match(text, std::regex(day + "0[5-7] \\d{3}"))) << text;
    // Milliseconds count from the anchor: 123 and more in its fifth second.
    if (std::string(text).starts_with(day + "05")) {
        EXPECT_GE(std::atoi(text + day.size() + 3), 123) << text;
    }
    logger.time_text(text, false, true);
    EXPECT_TRUE(std::regex_match(text, std::regex(utc_text(hour, "%H:00:") + "0[5-7] \\d{3}"))) << text;

    // A reopen without settings keeps the anchor.
    ASSERT_EQ(logger.open(nullptr, nullptr, 0), 0);
    EXPECT_TRUE(near(logger.time_text(text, true, false), hour + 5)) << text;

    // Settings without an anchor get a new one: now.
    const Log_Cfg_Reg fresh = settings_for("unused.log", 0);
    const std::int64_t now = std::time(nullptr);
    ASSERT_EQ(logger.open(&fresh, nullptr, 0), 0);
    EXPECT_NE(logger.config().start_time(), 0);
    EXPECT_TRUE(near(logger.time_text(text, true, false), now)) << text;

    // An anchor later than the wall clock (the clock was set back): the wall clock's time.
    cfg.set_start_time(now + 3600);
    ASSERT_EQ(logger.open(&cfg, nullptr, 0), 0);
    EXPECT_TRUE(near(logger.time_text(text, true, false), now)) << text;
}

// The local time is the time zone's in force at each call, also between two calls within one
// second; every form follows it.
TEST(Log_Impl_T_Core, ClockFollowsAChangeOfTimeZoneAtOnce) {
    TimeZoneUtc utc; // and the zone there was, afterwards
    Logger logger;
    char text[log_time_text_size];
    Log_Cfg_Reg cfg = settings_for("unused.log", 0);
    ASSERT_EQ(logger.open(&cfg, nullptr, 0), 0);
    struct Zone {
        const char* tz;
        std::int64_t offset; // seconds east of UTC
    };
    const Zone zones[] = {{"UTC0", 0}, {"QRV-5:30", 19800}, {"UTC0", 0}, {"QRW+7", -25200}};
    struct Form {
        bool file_form;
        bool short_form;
        const char* format;
        std::size_t suffix; // " %03d"
    };
    const Form forms[] = {{false, false, "%y/%m/%d-%H:%M:%S", 4},
                          {false, true, "%H:%M:%S", 4},
                          {true, false, "%Y-%m-%d_%H-%M-%S", 0}};
    for (const Zone& zone : zones) {
        const quarvel::test::ScopedEnv tz{"TZ", zone.tz};
        ::tzset();
        for (const Form& form : forms) {
            const std::int64_t now = std::time(nullptr);
            const std::string got = logger.time_text(text, form.file_form, form.short_form);
            ASSERT_GE(got.size(), form.suffix);
            const std::string shown = got.substr(0, got.size() - form.suffix);
            bool matches = false;
            for (std::int64_t s = now - 1; s <= now + 2; ++s) {
                matches = matches || shown == utc_text(s + zone.offset, form.format);
            }
            EXPECT_TRUE(matches) << zone.tz << ": " << got;
            if (form.suffix != 0) {
                EXPECT_TRUE(std::regex_match(got.substr(shown.size()), std::regex(" \\d{3}"))) << got;
            }
        }
    }
}

// The 32-bit tick count wraps every 4294967.296 s; after a wrap the clock still shows the time.
// A wall clock ahead of the tick count (set forward, or running on while the tick count slept)
// moves no time: only wraps that happened count.
TEST(Log_Impl_T_Core, ClockCountsTheTickWrapsThatHappened) {
    TimeZoneUtc utc;
    Logger logger;
    char text[log_time_text_size];
    const std::int64_t now = std::time(nullptr);
    const std::uint32_t tick = quarvel::platform::tickCount();
    constexpr std::int64_t day = 86400;
    constexpr std::int64_t cycle = 4294967; // whole seconds of one wrap
    struct Case {
        std::int64_t elapsed; // seconds since the anchor by the tick count, wraps included
        std::int64_t ahead;   // seconds the wall clock is ahead of that
    };
    const Case cases[] = {
        {cycle + 100, 0}, {2 * cycle + 10, 0}, {cycle - 1, 0}, // one wrap, two, none yet
        {5, 25 * day},    {5, 30 * day},       {5, 48 * day},  {cycle + 100, 25 * day}, // clock ahead
    };
    for (const Case& c : cases) {
        Log_Cfg_Reg cfg = settings_for("unused.log", 0);
        const std::int64_t anchor = now - c.elapsed - c.ahead;
        cfg.set_start_time(anchor);
        // What the tick count says of that time: its milliseconds modulo 2^32.
        cfg.set_start_tick(tick - static_cast<std::uint32_t>(c.elapsed * 1000));
        ASSERT_EQ(logger.open(&cfg, nullptr, 0), 0);
        EXPECT_TRUE(near(logger.time_text(text, true, false), anchor + c.elapsed - 1))
            << c.elapsed << " s, " << c.ahead / day << " days ahead: " << text;
    }
}

TEST(Log_Impl_T_Core, ReloadTakesOverOutputLevelFlushAndStyleOnly) {
    TempDrives drives;
    const fs::path root = drives.folder(drives.add());
    const fs::path ini = root / "log.ini";
    TempDrives::write(ini, "[logger]\nlevel=info\nmaxcount=5\noutput=0\n");
    Log_Cfg_Reg cfg = settings_for((root / "app.log").string(), 0);
    ASSERT_EQ(cfg.load("logger", ini.string().c_str()), 0);
    Logger logger;
    ASSERT_EQ(logger.open(&cfg, nullptr, 0), 0);
    ASSERT_EQ(logger.config().level(), 15u);

    TempDrives::write(ini, "[logger]\nlevel=debug\nstyle=short\nflush=1\nmaxcount=9\noutput=0\n");
    fs::last_write_time(ini, fs::last_write_time(ini) + std::chrono::seconds(30));
    EXPECT_EQ(logger.reload_config(), 0);
    EXPECT_EQ(logger.config().level(), 63u);
    EXPECT_EQ(logger.config().console_level(), 63u);
    EXPECT_EQ(logger.config().style(), 61u);
    EXPECT_TRUE(logger.config().flush());
    EXPECT_EQ(logger.config().output(), 0u);
    EXPECT_EQ(logger.config().maxcount(), 5); // not taken over

    // Within ten seconds of the last check the file is not looked at again.
    TempDrives::write(ini, "[logger]\nlevel=none\n");
    fs::last_write_time(ini, fs::last_write_time(ini) + std::chrono::seconds(60));
    EXPECT_EQ(logger.reload_config(), 0);
    EXPECT_EQ(logger.config().level(), 63u);
}

TEST(Log_Impl_T_Core, OpenAppliesTheConfiguredLocale) {
    const quarvel::test::ScopedEnv all("LC_ALL",
                                       "C"); // the environment's locale, unlike the one the host sets below
    const std::string environment = [] {
        const std::string name = std::setlocale(LC_ALL, "");
        std::setlocale(LC_ALL, "C");
        return name;
    }();
    // The host's own locale, as the C library names it once set.
    const char* host = log_test::sample_locale().name;
    ASSERT_NE(std::setlocale(LC_ALL, host), nullptr);
    const std::string hosts = std::setlocale(LC_ALL, nullptr);
    struct Row {
        const char* locale;
        std::string expected; // the C locale after open, when the host had set its own
    };
    const Row rows[] = {
        {"skip", hosts}, {"null", hosts},        {"", hosts},           {"SKIP", hosts}, // unknown: refused
        {"C", "C"},      {"empty", environment}, {".ACP", environment},
    };
    for (const auto& row : rows) {
        ASSERT_NE(std::setlocale(LC_ALL, host), nullptr);
        Logger logger;
        Log_Cfg_Reg cfg = settings_for("unused.log", 0);
        cfg.set_locale(row.locale);
        ASSERT_EQ(logger.open(&cfg, nullptr, 0), 0);
        EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), row.expected) << row.locale;
    }
    std::setlocale(LC_ALL, "C");
}

TEST(Log_Impl_T_Core, PlainSlots) {
    Logger logger;
    Log_Cfg_Reg cfg = settings_for("unused.log", 0);
    cfg.set_subjects(0b101);
    ASSERT_EQ(logger.open(&cfg, nullptr, 0), 0);
    const std::pair<int, bool> subjects[] = {{0, true},  {1, false}, {2, true},    {31, false},
                                             {32, true}, {33, true}, {1000, true}, {-32, true}};
    for (const auto& [subject, enabled] : subjects) {
        EXPECT_EQ(logger.subject_enabled(subject), enabled) << subject;
    }

    char buffer[16] = "unchanged";
    EXPECT_STREQ(logger.subject_name(42, buffer, 8), "unchanged"); // too small: left alone
    EXPECT_STREQ(logger.subject_name(42, buffer, sizeof buffer), "      2a");
    EXPECT_EQ(logger.subject_name(42, nullptr, 16), nullptr);

    char bytes[] = "abc";
    EXPECT_EQ(logger.encode(bytes, 3), 3);
    EXPECT_STREQ(bytes, "abc");
    EXPECT_TRUE(logger.accept_all(-5));

    EXPECT_EQ(logger.write_raw("x", 1), -1); // no file output
    EXPECT_EQ(logger.write_raw("x", -1), -1);
    logger.write_separator('-'); // nothing to write to
    logger.flush_output();
}

TEST(Log_Impl_T_Core, BorrowedOutputAndLockAreLeftAlone) {
    TempDrives drives;
    const fs::path file = drives.folder(drives.add()) / "borrowed.log";
    Log_Win32_Process_Mutex lock;
    ASSERT_EQ(lock.open(("borrowed_" + Logger::make_guid_text()).c_str()), 0);
    Log_IO_FILE output;
    ASSERT_EQ(output.open(file.string().c_str(), &lock, 1, 0), 0);

    {
        Logger logger;
        const Log_Cfg_Reg cfg = settings_for(file.string());
        ASSERT_EQ(logger.open(&cfg, &output, 0), 0);
        EXPECT_EQ(logger.output_object(), &output);
        EXPECT_EQ(logger.lock_object(), &lock);
        EXPECT_EQ(logger.write_raw("abc", 3), 3);
        logger.write_separator('*');
        EXPECT_EQ(logger.close(), 0);
        EXPECT_EQ(logger.output_object(), &output); // still pointing at it
    }
    EXPECT_NE(output.stream(), nullptr);
    output.close();
    // No banner on a given output: only what was written.
    EXPECT_EQ(TempDrives::read(file), "abc" + std::string(80, '*') + "\n");
}

TEST(Log_Impl_T_Core, CloseWritesTheEndTrailerAndSeparatorsGoInTheFile) {
    TempDrives drives;
    const fs::path file = drives.folder(drives.add()) / "app.log";
    Logger logger;
    const Log_Cfg_Reg cfg = settings_for(file.string());
    ASSERT_EQ(logger.open(&cfg, nullptr, 0), 0);
    logger.write_separator('-');
    logger.close();
    const auto lines = lines_of(read_text(file));
    ASSERT_EQ(lines.size(), 7u + 1u + 4u);
    EXPECT_EQ(lines[7], std::string(80, '-'));
    EXPECT_TRUE(lines[9].starts_with("\tRunning Information End-Time: ")) << lines[9];
}

// Writers on many threads, each holding the lock across a size test, a rollover and a write, as
// the message writers do: every line lands whole in exactly one file.
TEST(Log_Impl_T_Core, ThreadsShareTheLockAcrossRollovers) {
    TempDrives drives;
    const fs::path folder = drives.folder(drives.add());
    Logger logger;
    Log_Cfg_Reg cfg = settings_for((folder / "app.log").string());
    cfg.set_maxsize(4000);
    cfg.set_maxcount(0);
    ASSERT_EQ(logger.open(&cfg, nullptr, 0), 0);
    constexpr int threads = 4;
    constexpr int lines = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (int i = 0; i < lines; ++i) {
                const std::string line = "thread " + std::to_string(t) + " line " + std::to_string(i) + "\n";
                ASSERT_EQ(logger.lock(-1), 0);
                if (logger.output_object()->size() + static_cast<std::int32_t>(line.size()) > 4000) {
                    logger.rollover();
                }
                logger.write_raw(line.data(), static_cast<int>(line.size()));
                logger.unlock();
            }
        });
    }
    for (auto& w : workers) {
        w.join();
    }
    logger.close();

    int seen = 0;
    for (const auto& name : log_test::files_in(folder)) {
        for (const auto& line : lines_of(read_text(folder / name))) {
            seen += std::regex_match(line, std::regex("thread \\d line \\d+")) ? 1 : 0;
        }
    }
    EXPECT_EQ(seen, threads * lines);
    EXPECT_GT(log_test::files_in(folder).size(), 2u);
}

} // namespace
