// What a folder watch costs between a file's close and its verdict, and how it copes with a flood.
//
//   bench_watch QUARVEL [FILES] [FLOOD]
//
// 1. Latency: FILES files (1,000) written and closed one at a time in a watched folder, each
//    waited for: the time from the close to the watch's callback, median and worst, beside the
//    same for Quarvel::scanFile called right after the close (the scan alone, no watch).
// 2. Flood: FLOOD files (2,000) written at once into the watched folder: how many got a result
//    (all must) and the time from the first write to the last verdict, beside `QUARVEL scan
//    --no-cache` of the same files afterwards (the binary given, as a user runs it).
// 3. The same number of files in a folder moved into the watched one at once: all must get a
//    result, and the time from the move to the last verdict.
//
// The signature databases are a small one the bench writes (QUARVEL_DATABASE); every file is
// small and clean but one in a hundred, which holds the signature's text.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <quarvel/Quarvel.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

constexpr const char* kMarker = "quarvel-bench-watch-marker-51c2";

std::string content(int i) {
    return i % 100 == 7 ? std::string("x ") + kMarker + "\n" : "clean file " + std::to_string(i) + "\n";
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The callbacks' verdicts by path, and the time each came.
class Verdicts {
public:
    ScanCallback callback() {
        return [this](int code, std::string, std::string path) {
            const auto now = Clock::now();
            const std::lock_guard lock(m_mutex);
            if (code == 0 || code == 1) {
                m_times.emplace(std::move(path), now);
                m_changed.notify_all();
            }
        };
    }
    std::optional<Clock::time_point> waitFor(const std::string& path) {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_times.contains(path); })) {
            return std::nullopt;
        }
        return m_times.at(path);
    }
    bool waitForCount(std::size_t count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(300), [&] { return m_times.size() >= count; });
    }
    std::size_t count() {
        const std::lock_guard lock(m_mutex);
        return m_times.size();
    }
    Clock::time_point last() {
        const std::lock_guard lock(m_mutex);
        Clock::time_point latest{};
        for (const auto& [path, time] : m_times) {
            latest = std::max(latest, time);
        }
        return latest;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, Clock::time_point> m_times;
};

struct Spread {
    double median = 0;
    double worst = 0;
};

Spread spreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.back()};
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_watch QUARVEL [FILES] [FLOOD]\n");
        return 2;
    }
    const std::string quarvel = argv[1];
    const int files = argc > 2 ? std::atoi(argv[2]) : 1000;
    const int flood = argc > 3 ? std::atoi(argv[3]) : 2000;
    const fs::path work = fs::temp_directory_path() / ("quarvel-bench-watch-" + std::to_string(::getpid()));
    fs::create_directories(work / "db");
    std::ofstream(work / "db/bench.ndb") << "Bench.Watch.Marker:0:*:" << [] {
        std::string hex;
        for (const unsigned char c : std::string(kMarker)) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02x", c);
            hex += pair;
        }
        return hex;
    }() << "\n";
    ::setenv("QUARVEL_DATABASE", (work / "db").c_str(), 1);
    if (!Quarvel::init()) {
        std::fprintf(stderr, "bench_watch: the databases do not load\n");
        return 2;
    }
    int status = 0;

    // 1. Close to verdict, one file at a time.
    {
        const fs::path watched = work / "latency";
        fs::create_directories(watched);
        Verdicts watch;
        if (!Quarvel::watchFolder(watched.string(), watch.callback())) {
            std::perror("bench_watch: watchFolder");
            return 2;
        }
        std::vector<double> watchMs;
        std::vector<double> scanMs;
        for (int i = 0; i < files; ++i) {
            const fs::path file = watched / ("f" + std::to_string(i));
            std::ofstream out(file, std::ios::binary);
            out << content(i) << std::flush;
            // Taken before the close: the watch's thread may run before this one gets back.
            const auto closed = Clock::now();
            out.close();
            const auto verdict = watch.waitFor(file.string());
            if (!verdict) {
                std::fprintf(stderr, "bench_watch: no verdict for %s\n", file.c_str());
                return 1;
            }
            watchMs.push_back(Ms(*verdict - closed).count());

            const fs::path plain = work / ("plain" + std::to_string(i));
            writeFile(plain, content(i));
            const auto written = Clock::now();
            Verdicts scan;
            Quarvel::scanFile(plain.string(), scan.callback());
            const auto scanned = scan.waitFor(plain.string());
            if (!scanned) {
                return 1;
            }
            scanMs.push_back(Ms(*scanned - written).count());
            fs::remove(plain);
        }
        Quarvel::stopWatchFolder();
        const Spread watched_ = spreadOf(watchMs);
        const Spread plain = spreadOf(scanMs);
        std::printf(
            "close to verdict over %d files: watch median %.3f ms, worst %.3f ms; scanFile median %.3f "
            "ms, worst %.3f ms; ratio watch/scanFile median %.2f, worst %.2f\n",
            files, watched_.median, watched_.worst, plain.median, plain.worst, watched_.median / plain.median,
            watched_.worst / plain.worst);
    }

    // 2. A flood of files at once.
    {
        const fs::path watched = work / "flood";
        fs::create_directories(watched);
        Verdicts watch;
        if (!Quarvel::watchFolder(watched.string(), watch.callback())) {
            std::perror("bench_watch: watchFolder");
            return 2;
        }
        const auto start = Clock::now();
        for (int i = 0; i < flood; ++i) {
            writeFile(watched / ("f" + std::to_string(i)), content(i));
        }
        const auto written = Clock::now();
        const bool all = watch.waitForCount(static_cast<std::size_t>(flood));
        const double watchS = std::chrono::duration<double>(watch.last() - start).count();
        const std::size_t got = watch.count();
        Quarvel::stopWatchFolder();
        if (!all) {
            status = 1;
        }

        const std::string command = "'" + quarvel + "' scan --no-cache '" + watched.string() + "' >/dev/null";
        const auto scanStart = Clock::now();
        const int scanStatus = std::system(command.c_str());
        const double scanS = std::chrono::duration<double>(Clock::now() - scanStart).count();
        const double afterWriting = std::chrono::duration<double>(watch.last() - written).count();
        std::printf(
            "flood of %d files: %zu with a result, %d missed; writing them took %.3f s, the last verdict "
            "came %.3f s after the first write (%.3f s after the last); quarvel scan --no-cache of the same "
            "files %.3f s (exit %d); ratio watch/scan %.2f\n",
            flood, got, flood - static_cast<int>(got), std::chrono::duration<double>(written - start).count(),
            watchS, afterWriting, scanS, WEXITSTATUS(scanStatus), watchS / scanS);
    }
    // 3. The same number of files in a folder moved in at once: one listing of the new folder.
    {
        const fs::path watched = work / "moved-in";
        const fs::path staged = work / "staged";
        fs::create_directories(watched);
        fs::create_directories(staged);
        for (int i = 0; i < flood; ++i) {
            writeFile(staged / ("f" + std::to_string(i)), content(i));
        }
        Verdicts watch;
        if (!Quarvel::watchFolder(watched.string(), watch.callback())) {
            std::perror("bench_watch: watchFolder");
            return 2;
        }
        const auto start = Clock::now();
        fs::rename(staged, watched / "staged");
        const bool all = watch.waitForCount(static_cast<std::size_t>(flood));
        const double watchS = std::chrono::duration<double>(watch.last() - start).count();
        const std::size_t got = watch.count();
        Quarvel::stopWatchFolder();
        if (!all) {
            status = 1;
        }
        std::printf(
            "a folder of %d files moved in: %zu with a result, %d missed; the last verdict came %.3f s after "
            "the move\n",
            flood, got, flood - static_cast<int>(got), watchS);
    }
    Quarvel::uninit();
    fs::remove_all(work);
    return status;
}
