// The narrow writer at style 255 (long time, level, process and thread ids, line end) into a log
// file, against spdlog's synchronous file sink with the same fields in its pattern, on one thread
// and on eight. Each way runs several rounds, interleaved, in one temporary folder; the median
// round counts. Prints lines per second and the ratio of this logger to spdlog.
//
//   bench_log_writer [lines per round] [rounds] [mode] [threads]
//
// mode is the log file's open mode: 0 (text, the library's own log) or 1 (binary, no CR LF);
// threads limits the run to one thread count (default: 1, then 8).
#include "log/Log_Bootstrap.h"
#include "log/Log_Front.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Seconds for `threads` threads to write `lines` lines between them through `write_line`.
double run_threads(int threads, long lines, const std::function<void(long)>& write_line) {
    std::vector<std::thread> workers;
    const long share = lines / threads;
    const auto start = Clock::now();
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            for (long i = t * share; i < (t + 1) * share; ++i) {
                write_line(i);
            }
        });
    }
    for (std::thread& w : workers) {
        w.join();
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double ours(const fs::path& file, int threads, long lines, int mode) {
    fs::remove(file);
    Log_Cfg_Reg cfg(file.c_str(), "Writer Bench", mode);
    cfg.set_style(255);
    cfg.set_level(15);
    cfg.set_head(false);
    cfg.set_maxsize(0xFFFFFFFFu); // no rollover: spdlog's sink has none
    cfg.set_locale("skip");
    Log_Process_Logger logger;
    if (logger.open(&cfg, nullptr, 0) != 0) {
        std::perror("open");
        std::exit(1);
    }
    const double seconds = run_threads(
        threads, lines, [&](long i) { log_inf(&logger, "scanned file %ld of the benchmark folder", i); });
    const auto start = Clock::now();
    logger.flush_output();
    const double total = seconds + std::chrono::duration<double>(Clock::now() - start).count();
    logger.close();
    return total;
}

double spdlogs(const fs::path& file, int threads, long lines) {
    fs::remove(file);
    auto logger = spdlog::basic_logger_mt("bench", file.string(), true);
    logger->set_pattern("[%y/%m/%d-%H:%M:%S %e][%L][Px%P][Tx%t] %v");
    logger->set_level(spdlog::level::info);
    const double seconds = run_threads(
        threads, lines, [&](long i) { logger->info("scanned file {} of the benchmark folder", i); });
    const auto start = Clock::now();
    logger->flush();
    const double total = seconds + std::chrono::duration<double>(Clock::now() - start).count();
    spdlog::drop("bench");
    return total;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const long lines = argc > 1 ? std::atol(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const int mode = argc > 3 ? std::atoi(argv[3]) : 0;
    const fs::path dir = fs::temp_directory_path() / ("bench_log_writer_" + std::to_string(::getpid()));
    fs::create_directories(dir);

    std::printf("%ld lines per round, %d rounds, median round; open mode %d\n", lines, rounds, mode);
    std::printf("%-8s %16s %16s %8s  %s\n", "threads", "writer lines/s", "spdlog lines/s", "ratio", "target");
    std::vector<int> counts = {1, 8};
    if (argc > 4) {
        counts = {std::atoi(argv[4])};
    }
    for (const int threads : counts) {
        std::vector<double> mine;
        std::vector<double> theirs;
        for (int r = 0; r < rounds; ++r) {
            mine.push_back(ours(dir / "writer.log", threads, lines, mode));
            theirs.push_back(spdlogs(dir / "spdlog.log", threads, lines));
        }
        const double mine_rate = static_cast<double>(lines) / median(mine);
        const double their_rate = static_cast<double>(lines) / median(theirs);
        // The targets are for the text mode of the library's own log.
        const char* target = mode != 0      ? "(none)"
                             : threads == 1 ? "at least 0.9"
                             : threads >= 8 ? "at least 1.2"
                                            : "(none)";
        std::printf("%-8d %16.0f %16.0f %8.2f  %s\n", threads, mine_rate, their_rate, mine_rate / their_rate,
                    target);
    }
    fs::remove_all(dir);
    return 0;
}
