// Appends of 100-byte lines as the log writers do them (the file's size queried before each line),
// through Log_IO_FILE, against plain buffered fwrite of the same lines. Each way runs several
// rounds, interleaved, in one temporary folder; the median round counts.
//
//   bench_log_io [lines per round] [rounds]
#include "log/Log_IO_FILE.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

volatile long long g_sink = 0; // keeps the size queries from being optimised away

std::string make_line() {
    std::string line(99, 'x');
    for (std::size_t i = 0; i < line.size(); ++i) {
        line[i] = static_cast<char>('a' + i % 26);
    }
    return line + "\n"; // 100 bytes
}

double log_io_file(const std::string& file, int mode, const std::string& line, long lines) {
    fs::remove(file);
    Log_IO_FILE io;
    if (io.open(file.c_str(), nullptr, mode, 0) != 0) {
        std::perror("Log_IO_FILE::open");
        std::exit(1);
    }
    const auto start = Clock::now();
    long long sizes = 0;
    for (long i = 0; i < lines; ++i) {
        sizes += io.size();
        io.write_text(line.c_str());
    }
    io.close();
    g_sink = g_sink + sizes;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double plain_fwrite(const std::string& file, const std::string& line, long lines) {
    fs::remove(file);
    std::FILE* f = std::fopen(file.c_str(), "ab");
    if (f == nullptr) {
        std::perror("fopen");
        std::exit(1);
    }
    const auto start = Clock::now();
    for (long i = 0; i < lines; ++i) {
        std::fwrite(line.data(), 1, line.size(), f);
    }
    std::fclose(f);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The least a size that sees other handles' appends costs: one system call per line, a seek to
// the end of a second descriptor of the file (what Log_IO_FILE does).
double fwrite_and_lseek(const std::string& file, const std::string& line, long lines) {
    fs::remove(file);
    std::FILE* f = std::fopen(file.c_str(), "ab");
    const int sizer = f != nullptr ? ::open(file.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (sizer < 0) {
        std::perror("open");
        std::exit(1);
    }
    const auto start = Clock::now();
    long long sizes = 0;
    for (long i = 0; i < lines; ++i) {
        sizes += ::lseek(sizer, 0, SEEK_END);
        std::fwrite(line.data(), 1, line.size(), f);
    }
    std::fclose(f);
    ::close(sizer);
    g_sink = g_sink + sizes;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The same with a file status query instead of the seek.
double fwrite_and_fstat(const std::string& file, const std::string& line, long lines) {
    fs::remove(file);
    std::FILE* f = std::fopen(file.c_str(), "ab");
    if (f == nullptr) {
        std::perror("fopen");
        std::exit(1);
    }
    const auto start = Clock::now();
    long long sizes = 0;
    for (long i = 0; i < lines; ++i) {
        struct stat status {};
        ::fstat(::fileno(f), &status);
        sizes += status.st_size;
        std::fwrite(line.data(), 1, line.size(), f);
    }
    std::fclose(f);
    g_sink = g_sink + sizes;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What a stream without its own size bookkeeping costs: the size by seeking to the end and back
// (ftell), and a seek to the end before each write.
double seek_and_tell(const std::string& file, const std::string& line, long lines) {
    fs::remove(file);
    std::FILE* f = std::fopen(file.c_str(), "ab");
    if (f == nullptr) {
        std::perror("fopen");
        std::exit(1);
    }
    const auto start = Clock::now();
    long long sizes = 0;
    for (long i = 0; i < lines; ++i) {
        const long here = std::ftell(f);
        std::fseek(f, 0, SEEK_END);
        sizes += std::ftell(f);
        std::fseek(f, here, SEEK_SET);
        std::fseek(f, 0, SEEK_END);
        std::fwrite(line.data(), 1, line.size(), f);
    }
    std::fclose(f);
    g_sink = g_sink + sizes;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const long lines = argc > 1 ? std::atol(argv[1]) : 200000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 7;
    const fs::path dir = fs::temp_directory_path() / ("bench_log_io_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "bench.log").string();
    const std::string line = make_line();

    struct Way {
        const char* name;
        std::function<double()> run;
        std::vector<double> times;
    };
    std::vector<Way> ways = {
        {"plain fwrite, buffered", [&] { return plain_fwrite(file, line, lines); }, {}},
        {"fwrite with one lseek before each (the floor)",
         [&] { return fwrite_and_lseek(file, line, lines); },
         {}},
        {"fwrite with one fstat before each", [&] { return fwrite_and_fstat(file, line, lines); }, {}},
        {"Log_IO_FILE mode 0 (text), size before each",
         [&] { return log_io_file(file, 0, line, lines); },
         {}},
        {"Log_IO_FILE mode 1 (binary), size before each",
         [&] { return log_io_file(file, 1, line, lines); },
         {}},
        {"fseek/ftell size and seek before each write", [&] { return seek_and_tell(file, line, lines); }, {}},
    };
    for (int r = 0; r < rounds; ++r) {
        for (Way& way : ways) {
            way.times.push_back(way.run());
        }
    }
    fs::remove_all(dir);

    const double base = median(ways.front().times);
    std::printf("%ld lines of 100 bytes, median of %d rounds\n", lines, rounds);
    for (const Way& way : ways) {
        const double t = median(way.times);
        std::printf("  %-48s %8.1f ns/line  ratio %6.2f\n", way.name, t * 1e9 / static_cast<double>(lines),
                    t / base);
    }
    return 0;
}
