/*
 * Drives one shared logger from several threads, then reads the written text back to judge what
 * arrived. Both tests take the same path: settings first, then open(), then workers that spin on
 * an atomic counter until all have started, then the joins, and only after them the parsing on the
 * main thread. The first test counts each pair of thread and line number; the second lets a
 * settings change arrive in mid-run and checks that it is taken over and costs no line.
 */
#include "Log_Writer_Fixture.h"
#include "log/Log_Front.h"
#include "platform/ProcessInfo.h"
#include "support/StressRounds.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace log_test;

// Lines per thread: 100000, fewer under ThreadSanitizer (QUARVEL_STRESS multiplies them).
int lines_per_thread() {
#if defined(__SANITIZE_THREAD__)
    return quarvel::test::stressRounds(10000);
#else
    return quarvel::test::stressRounds(100000);
#endif
}

// Eight threads log at once across several rollovers: every line lands exactly once, whole, in
// the live file or in one of the backups.
TEST_F(Writer_Test, EightThreadsLoseAndTearNoLine) {
    constexpr int threads = 8;
    const int lines = lines_per_thread();
    // About 58 bytes a line: the file rolls over five or six times.
    const std::uint32_t maxsize =
        static_cast<std::uint32_t>(threads) * static_cast<std::uint32_t>(lines) * 10;
    m_cfg.set_head(true);
    m_cfg.set_style(255);
    m_cfg.set_maxsize(maxsize);
    // Far above the handful of files this run makes. A backup deleted early would show up below as
    // lines seen 0 times.
    m_cfg.set_maxcount(100000);
    open();

    std::vector<std::uint32_t> thread_ids(threads);
    std::atomic<int> ready{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // t is copied because the loop goes on changing it while the threads start; the rest
        // outlives the joins and is captured by reference. Each thread writes only its own element
        // of thread_ids, so that vector needs no lock.
        workers.emplace_back([&, t] {
            thread_ids[static_cast<std::size_t>(t)] = quarvel::platform::currentThreadId();
            ++ready;
            // Holds every worker until all eight have arrived, so that their logging overlaps
            // instead of the first thread finishing before the last starts.
            while (ready.load() < threads) {
                std::this_thread::yield();
            }
            for (int n = 0; n < lines; ++n) {
                log_inf(&m_logger, "t%d-n%06d", t, n);
            }
        });
    }
    for (std::thread& w : workers) {
        w.join();
    }
    m_logger.flush_output();

    const std::string pid = hex4(quarvel::platform::currentProcessId());
    // seen[t][n] counts how often line n of thread t was found: 1 is right, 0 is a lost line, 2 a
    // duplicate.
    std::vector<std::vector<int>> seen(threads, std::vector<int>(static_cast<std::size_t>(lines)));
    std::size_t files = 0;
    std::size_t bad = 0;
    for (const auto& entry : fs::directory_iterator(m_dir)) {
        ++files;
        const std::string text = read_text(entry.path());
        ASSERT_TRUE(text.empty() || text.back() == '\n') << entry.path() << " ends inside a line";
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '=' || line[0] == '\t') {
                continue; // banners
            }
            int t = -1;
            int n = -1;
            const std::size_t space = line.rfind(' ');
            // The range checks guard the indexing further on: thread_ids and seen are reached only
            // when t and n are within bounds.
            const bool parsed = space != std::string::npos &&
                                std::sscanf(line.c_str() + space + 1, "t%d-n%d", &t, &n) == 2 && t >= 0 &&
                                t < threads && n >= 0 && n < lines;
            // sscanf alone is too lenient: it takes "t3-n42" or "t3-n000042t5" as t=3, n=42.
            // Rebuilding the expected text, here "t3-n000042", and comparing all of it rejects
            // both, and the prefix must carry the id of the very thread that t names.
            const bool whole =
                parsed && line.size() > 23 && line[0] == '[' && line[22] == ']' &&
                line.substr(23, space - 23) ==
                    "[INF][Px" + pid + "][Tx" + hex4(thread_ids[static_cast<std::size_t>(t)]) + "]" &&
                line.substr(space + 1) == "t" + std::to_string(t) + "-n" + [&] {
                    char digits[16];
                    std::snprintf(digits, sizeof digits, "%06d", n);
                    return std::string(digits);
                }();
            if (!whole) {
                // Only the first five are printed, but counting goes on, so the total below stays
                // exact.
                if (++bad <= 5) {
                    ADD_FAILURE() << "torn line in " << entry.path() << ": " << line;
                }
                continue;
            }
            ++seen[static_cast<std::size_t>(t)][static_cast<std::size_t>(n)];
        }
    }
    EXPECT_EQ(bad, 0u);
    EXPECT_GE(files, 4u) << "the file should have rolled over several times";
    std::size_t wrong = 0;
    for (int t = 0; t < threads; ++t) {
        for (int n = 0; n < lines; ++n) {
            if (seen[static_cast<std::size_t>(t)][static_cast<std::size_t>(n)] != 1 && ++wrong <= 5) {
                ADD_FAILURE() << "t" << t << "-n" << n << " seen "
                              << seen[static_cast<std::size_t>(t)][static_cast<std::size_t>(n)] << " times";
            }
        }
    }
    EXPECT_EQ(wrong, 0u);
}

// Threads log while one of them takes over settings from a changed option file: the settings the
// writers read without the lock change between two messages, never under a reader's feet.
TEST_F(Writer_Test, SettingsChangeWhileThreadsLog) {
    const fs::path ini = m_dir / "log.ini";
    // The temporary stream closes at the end of the statement, so the file is complete before load
    // reads it.
    std::ofstream(ini) << "[logger]\nlevel=info\nstyle=0x10\n";
    ASSERT_EQ(m_cfg.load("logger", ini.string().c_str()), 0);
    open();
    std::ofstream(ini) << "[logger]\nlevel=debug\nstyle=0x14\n";
    // Both versions may be written within one tick of the file system's clock; moving the time 30
    // seconds ahead makes the second one plainly newer.
    fs::last_write_time(ini, fs::last_write_time(ini) + std::chrono::seconds(30));

    constexpr int threads = 4;
    constexpr int lines = 50;
    std::atomic<int> ready{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            ++ready;
            while (ready.load() < threads) {
                std::this_thread::yield();
            }
            for (int n = 0; n < lines; ++n) {
                log_inf(&m_logger, "line");
            }
        });
    }
    for (std::thread& w : workers) {
        w.join();
    }

    EXPECT_EQ(m_logger.config().level(), 63u);
    EXPECT_EQ(m_logger.config().console_level(), 63u);
    EXPECT_EQ(m_logger.config().style(), 0x14u);
    std::istringstream in(text());
    int written = 0;
    for (std::string line; std::getline(in, line);) {
        // A line may be written under the old style or the new one, so both whole forms count. A
        // mixture would match neither and leave the sum short of 4 * 50 = 200.
        written += line == "line" || line == "[INF] line" ? 1 : 0;
    }
    EXPECT_EQ(written, threads * lines);
}

} // namespace
