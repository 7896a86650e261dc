#include "Log_Impl_T_Fixture.h"
#include "platform/Clock.h"

#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;
using log_test::files_in;
using log_test::lines_of;
using log_test::read_text;
using log_test::rule;
using Names = std::vector<std::string>;

const std::regex backup_form("app_\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}(_\\d+)?\\.log");

// A logger on <drive>:\log\app.log in a fresh temporary folder.
struct LogFolder {
    TempDrives drives;
    char letter = drives.add();
    fs::path folder = drives.folder(letter) / "log";
    fs::path live = folder / "app.log";
    Log_Cfg_Reg cfg{TempDrives::text(letter, "log\\app.log").c_str(), "Running Information", 0};
    Logger logger;

    int open() { return logger.open(&cfg, nullptr, 0); }
    int rollover() {
        logger.lock(-1);
        const int rc = logger.rollover();
        logger.unlock();
        return rc;
    }
    void write(const std::string& line) { logger.write_raw(line.data(), static_cast<int>(line.size())); }
    Names backups() const {
        Names names = files_in(folder);
        std::erase(names, "app.log");
        return names;
    }
    void plant(const std::string& name) const { TempDrives::write(folder / name, "planted " + name + "\n"); }
};

// The new name in after that is not in before.
std::string added(const Names& before, const Names& after) {
    std::string found;
    for (const auto& name : after) {
        if (std::find(before.begin(), before.end(), name) == before.end()) {
            EXPECT_TRUE(found.empty()) << "two new backups";
            found = name;
        }
    }
    return found;
}

bool ends_with_continue_trailer(const std::vector<std::string>& lines) {
    return lines.size() >= 4 && lines[lines.size() - 4] == rule &&
           lines[lines.size() - 3].starts_with("\tRunning Information Continue-Time: ") &&
           lines[lines.size() - 2].starts_with("\tPID: ") && lines.back() == rule;
}

bool starts_with_header(const std::vector<std::string>& lines, const std::string& word) {
    return lines.size() >= 7 && lines[0] == rule && lines[1] == "\tCorvell log file" &&
           lines[3].starts_with("\t" + word + "-Time:\t") && lines[6] == rule;
}

TEST(Log_Impl_T_Rollover, ThreeRolloversWithMaxcountTwoKeepTheOldestAndTheNewest) {
    LogFolder log;
    log.cfg.set_maxcount(2);
    ASSERT_EQ(log.open(), 0);

    Names made; // backups in the order the rollovers made them
    for (int round = 1; round <= 3; ++round) {
        log.write("line " + std::to_string(round) + "\n");
        const Names before = log.backups();
        ASSERT_EQ(log.rollover(), 0);
        made.push_back(added(before, log.backups()));
        ASSERT_TRUE(std::regex_match(made.back(), backup_form)) << made.back();
    }
    log.write("line 4\n");
    log.logger.close();

    // The third rollover found two backups and deleted the second oldest.
    EXPECT_EQ(log.backups(), (Names{made[0], made[2]}));

    const auto first = lines_of(read_text(log.folder / made[0]));
    EXPECT_TRUE(starts_with_header(first, "Created"));
    EXPECT_EQ(first[7], "line 1");
    EXPECT_TRUE(ends_with_continue_trailer(first));
    EXPECT_EQ(first.size(), 7u + 1u + 4u);

    const auto third = lines_of(read_text(log.folder / made[2]));
    EXPECT_TRUE(starts_with_header(third, "Continued"));
    EXPECT_EQ(third[7], "line 3");
    EXPECT_TRUE(ends_with_continue_trailer(third));

    const auto live = lines_of(read_text(log.live));
    EXPECT_TRUE(starts_with_header(live, "Continued"));
    EXPECT_EQ(live[7], "line 4");
    EXPECT_TRUE(live[9].starts_with("\tRunning Information End-Time: "));
}

// Through the writer: a file holding exactly maxsize bytes takes no rollover; one more byte does,
// before that byte is written.
TEST(Log_Impl_T_Rollover, RollsOverAtMaxsizePlusOne) {
    LogFolder log;
    log.cfg = Log_Cfg_Reg(TempDrives::text(log.letter, "log\\app.log").c_str(), "Running Information", 1);
    log.cfg.set_head(false); // mode 1 (binary) has style 256: lines are exactly their text
    log.cfg.set_maxsize(1000);
    log.cfg.set_level(8);
    log.cfg.set_flush(true);
    ASSERT_EQ(log.open(), 0);
    const std::string first = std::string(599, 'a') + "\n";
    const std::string second = std::string(399, 'b') + "\n";
    log.logger.log_msg_i(nullptr, 8, 0, first.c_str());
    log.logger.log_msg_i(nullptr, 8, 0, second.c_str());
    EXPECT_TRUE(log.backups().empty());
    EXPECT_EQ(TempDrives::read(log.live).size(), 1000u);
    log.logger.log_msg_i(nullptr, 8, 0, "c");
    const Names backups = log.backups();
    ASSERT_EQ(backups.size(), 1u);
    EXPECT_EQ(TempDrives::read(log.folder / backups[0]), first + second);
    EXPECT_EQ(TempDrives::read(log.live), "c");
}

// No backup name of at most 259 characters: nothing is copied or emptied, and no line is lost.
TEST(Log_Impl_T_Rollover, ABackupNameTooLongLeavesTheFileAlone) {
    TempDrives drives;
    const char c = drives.add();
    const std::string file =
        TempDrives::text(c, std::string(200, 'd') + "\\" + std::string(40, 'a') + ".log");
    ASSERT_LE(file.size(), 259u);
    Logger logger;
    const Log_Cfg_Reg cfg(file.c_str(), "Running Information", 0);
    ASSERT_EQ(logger.open(&cfg, nullptr, 0), 0);
    logger.write_raw("kept\n", 5);
    logger.lock(-1);
    EXPECT_NE(logger.rollover(), 0);
    logger.unlock();
    logger.close();
    EXPECT_EQ(files_in(TempDrives::native(file).parent_path()).size(), 1u);
    const auto lines = lines_of(read_text(TempDrives::native(file)));
    ASSERT_EQ(lines.size(), 7u + 1u + 4u);
    EXPECT_EQ(lines[7], "kept");
}

// A backup name taken already (a rollover earlier in the same second) gets "_1", "_2", ...
TEST(Log_Impl_T_Rollover, RolloversInOneSecondKeepEveryBackup) {
    LogFolder log;
    log.cfg.set_maxcount(0);
    log.cfg.set_head(false);
    ASSERT_EQ(log.open(), 0);
    char second[log_time_text_size];
    std::string taken;
    // Plant the name of the current second; retry should the second pass before the rollover.
    for (int attempt = 0; attempt < 5 && taken.empty(); ++attempt) {
        log.logger.time_text(second, true, false);
        const std::string name = std::string("app_") + second + ".log";
        log.plant(name);
        log.write("first\n");
        ASSERT_EQ(log.rollover(), 0);
        if (fs::exists(log.folder / (std::string("app_") + second + "_1.log"))) {
            taken = second;
        }
    }
    ASSERT_FALSE(taken.empty()) << "no rollover landed in the planted second";
    const std::string base = "app_" + taken;
    EXPECT_EQ(read_text(log.folder / (base + ".log")), "planted " + base + ".log\n"); // not replaced
    EXPECT_EQ(read_text(log.folder / (base + "_1.log")), "first\n");

    log.write("second\n");
    ASSERT_EQ(log.rollover(), 0);
    log.logger.time_text(second, true, false);
    if (taken == second) { // still the same second
        EXPECT_EQ(read_text(log.folder / (base + "_2.log")), "second\n");
    }

    // The numbered names sort after the first backup of their second and match the pruning pattern.
    Names all = log.backups();
    for (const auto& name : all) {
        EXPECT_TRUE(std::regex_match(name, backup_form)) << name;
    }
    EXPECT_EQ(std::find(all.begin(), all.end(), base + ".log") + 1,
              std::find(all.begin(), all.end(), base + "_1.log"));
}

// Rollovers faster than the clock's seconds: each backup gets a number above those of its second,
// and pruning goes by the order they were made, so the newest backups are always the ones kept.
TEST(Log_Impl_T_Rollover, SixRolloversInOneSecondKeepTheNewestBackups) {
    constexpr int rounds = 6;
    for (int attempt = 0; attempt < 5; ++attempt) {
        LogFolder log;
        log.cfg.set_maxcount(3);
        log.cfg.set_head(false);
        // The clock starts at a whole second, so the rounds below all but surely share it.
        log.cfg.set_start_time(static_cast<std::int64_t>(std::time(nullptr)));
        log.cfg.set_start_tick(quarvel::platform::tickCount());
        ASSERT_EQ(log.open(), 0);
        char first[log_time_text_size];
        log.logger.time_text(first, true, false);
        for (int round = 0; round < rounds; ++round) {
            log.write("round " + std::to_string(round) + "\n");
            ASSERT_EQ(log.rollover(), 0);
        }
        log.write("round " + std::to_string(rounds) + "\n");
        char last[log_time_text_size];
        log.logger.time_text(last, true, false);
        log.logger.close();
        if (std::string(first) != last) {
            continue; // a second passed meanwhile: try again
        }
        const std::string base = std::string("app_") + first;
        // The oldest backup stays (pruning deletes the second oldest); the newest two and the log
        // itself hold the last rounds, without a gap.
        EXPECT_EQ(log.backups(), (Names{base + ".log", base + "_4.log", base + "_5.log"}));
        EXPECT_EQ(read_text(log.folder / (base + ".log")), "round 0\n");
        EXPECT_EQ(read_text(log.folder / (base + "_4.log")), "round 4\n");
        EXPECT_EQ(read_text(log.folder / (base + "_5.log")), "round 5\n");
        EXPECT_EQ(read_text(log.live), "round 6\n");
        return;
    }
    FAIL() << "no run of rollovers stayed within one second";
}

TEST(Log_Impl_T_Rollover, PruningDeletesTheSecondOldestOnePerRollover) {
    struct Row {
        int maxcount;
        Names planted;
        Names after_first; // planted backups left after one rollover
        Names after_second;
    };
    const Names abc = {"app_2020-01-01_00-00-01.log", "app_2020-01-01_00-00-02.log",
                       "app_2020-01-01_00-00-03.log"};
    // Backups of one second, numbered as they were made: _10 is newer than _2.
    const Names numbered = {"app_2020-01-01_00-00-01.log", "app_2020-01-01_00-00-01_2.log",
                            "app_2020-01-01_00-00-01_10.log"};
    const Row rows[] = {
        {3, abc, {abc[0], abc[2]}, {abc[0]}}, // B goes, then C; A stays
        {3, numbered, {numbered[0], numbered[2]}, {numbered[0]}},
        {2, abc, {abc[0], abc[2]}, {abc[0]}}, // one deletion per rollover, however many exceed
        {0, abc, abc, abc},                   // never
        {-1, abc, abc, abc},                  // never
        {1, {abc[0]}, {}, {}},                // a single backup is deleted itself
        {4, abc, abc, {abc[0], abc[2]}},      // below maxcount: nothing, then the count is reached
    };
    for (const auto& row : rows) {
        LogFolder log;
        log.cfg.set_maxcount(row.maxcount);
        fs::create_directories(log.folder);
        for (const auto& name : row.planted) {
            log.plant(name);
        }
        ASSERT_EQ(log.open(), 0);
        const auto planted_left = [&] {
            Names left;
            for (const auto& name : log.backups()) {
                if (name.starts_with("app_2020")) {
                    left.push_back(name);
                }
            }
            return left;
        };
        log.rollover();
        EXPECT_EQ(planted_left(), row.after_first) << "maxcount " << row.maxcount;
        log.rollover();
        EXPECT_EQ(planted_left(), row.after_second) << "maxcount " << row.maxcount;
    }
}

TEST(Log_Impl_T_Rollover, OverwriteEmptiesTheFileAndStillPrunes) {
    LogFolder log;
    log.cfg.set_overwrite(true);
    log.cfg.set_maxcount(2);
    fs::create_directories(log.folder);
    log.plant("app_2020-01-01_00-00-01.log");
    log.plant("app_2020-01-01_00-00-02.log");
    ASSERT_EQ(log.open(), 0);
    log.write("old line\n");
    ASSERT_EQ(log.rollover(), 0);
    EXPECT_EQ(log.backups(), (Names{"app_2020-01-01_00-00-01.log"}));
    const auto live = lines_of(read_text(log.live));
    EXPECT_EQ(live.size(), 7u); // only the "Continued" header: the old content is gone
    EXPECT_TRUE(starts_with_header(live, "Continued"));
}

// The stem is cut at the last '.' of the whole path: a file without extension in a dotted folder
// backs up beside that folder, where pruning never looks.
TEST(Log_Impl_T_Rollover, StemCutInsideADottedFolder) {
    TempDrives drives;
    const char c = drives.add();
    const fs::path root = drives.folder(c);
    Logger logger;
    Log_Cfg_Reg cfg(TempDrives::text(c, "my.logs\\app").c_str(), "Running Information", 0);
    cfg.set_maxcount(1);
    ASSERT_EQ(logger.open(&cfg, nullptr, 0), 0);
    logger.lock(-1);
    EXPECT_EQ(logger.rollover(), 0);
    EXPECT_EQ(logger.rollover(), 0);
    logger.unlock();
    int beside = 0;
    for (const auto& name : files_in(root)) {
        beside += std::regex_match(name, std::regex("my_\\d{4}-.*\\.log")) ? 1 : 0;
    }
    EXPECT_EQ(beside, 2);
}

} // namespace
