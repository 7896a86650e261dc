// What a folder scan through Quarvel costs per file beyond the engine's own work: the time of
// Quarvel::scanFolder (listing, worker thread, one callback per file) against the sum of plain
// cl_scanfile calls on the same files with the same options and the same databases, in one run.
//
// Both sides use a compiled engine of their own, loaded from libclamav's default folder, with
// their scratch folder in the same place (on a memory file system where Quarvel finds one); both
// are warmed once so that the file cache and libclamav's clean-file cache are equally warm.
// Prints medians of several alternating rounds. Run it in the namespace that run.sh sets up.
//
//   bench_scan_overhead FOLDER [ROUNDS] [cold]
//
// With "cold" (root only) the page cache is dropped before every round, so both sides read the
// files from the disk: the folder scan with its read-ahead, the plain calls one file after another.
#include "platform/MemoryFolder.h"

#include <algorithm>
#include <chrono>
#include <clamav.h>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <quarvel/Quarvel.h>
#include <stdexcept>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// The options every Quarvel scan uses.
cl_scan_options quarvelOptions() {
    cl_scan_options options{};
    options.general = CL_SCAN_GENERAL_ALLMATCHES;
    options.parse = CL_SCAN_PARSE_ARCHIVE;
    options.heuristic = CL_SCAN_HEURISTIC_BROKEN;
    options.mail = CL_SCAN_MAIL_PARTIAL_MESSAGE;
    options.dev = CL_SCAN_DEV_COLLECT_SHA;
    return options;
}

struct PlainEngine {
    cl_engine* engine = nullptr;
    PlainEngine() {
        engine = cl_engine_new();
        // Where Quarvel's engine makes its scratch folders, so that only the library's own work differs.
        int status = CL_SUCCESS;
        const long long largestScan = cl_engine_get_num(engine, CL_ENGINE_MAX_SCANSIZE, &status);
        const char* chosen = std::getenv("TMPDIR");
        const auto memory =
            chosen == nullptr || chosen[0] == '\0'
                ? quarvel::platform::memoryFolderWithRoom(4 * static_cast<std::uint64_t>(largestScan))
                : quarvel::platform::Result<std::string>(quarvel::platform::failure(EEXIST, "TMPDIR"));
        if (memory) {
            cl_engine_set_str(engine, CL_ENGINE_TMPDIR, memory->c_str());
        }
        unsigned int signatures = 0;
        if (engine == nullptr || cl_load(cl_retdbdir(), engine, &signatures, CL_DB_STDOPT) != CL_SUCCESS ||
            cl_engine_compile(engine) != CL_SUCCESS) {
            throw std::runtime_error("cannot load the databases");
        }
    }
    ~PlainEngine() { cl_engine_free(engine); }
    PlainEngine(const PlainEngine&) = delete;
    PlainEngine& operator=(const PlainEngine&) = delete;
};

// Processor time of the whole process, all threads: the part of a round that waiting for a
// busy processor does not inflate.
double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Round {
    double seconds = 0;
    double cpuSeconds = 0;
    long infected = 0;
};

Round plainScan(const PlainEngine& plain, const std::vector<std::string>& files) {
    cl_scan_options options = quarvelOptions();
    Round round;
    const double cpuStart = processSeconds();
    const auto start = Clock::now();
    for (const auto& file : files) {
        const char* name = nullptr;
        unsigned long scanned = 0;
        if (cl_scanfile(file.c_str(), &name, &scanned, plain.engine, &options) == CL_VIRUS) {
            ++round.infected;
        }
    }
    round.seconds = Seconds(Clock::now() - start).count();
    round.cpuSeconds = processSeconds() - cpuStart;
    return round;
}

Round folderScan(const std::string& folder) {
    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    Round round;
    const double cpuStart = processSeconds();
    const auto start = Clock::now();
    Quarvel::scanFolder(folder, [&](int code, std::string, std::string, long index, long total) {
        const std::lock_guard lock(mutex);
        if (code == 1) {
            ++round.infected;
        }
        if (code == -2 || index == total) {
            round.seconds = Seconds(Clock::now() - start).count();
            done = true;
            changed.notify_one();
        }
    });
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return done; });
    round.cpuSeconds = processSeconds() - cpuStart;
    return round;
}

// Empties the page cache (root only), so that the next round reads every file from the disk.
void dropPageCache() {
    ::sync();
    std::FILE* control = std::fopen("/proc/sys/vm/drop_caches", "w");
    if (control == nullptr || std::fputs("3\n", control) < 0 || std::fclose(control) != 0) {
        throw std::runtime_error("cannot drop the page cache (root only)");
    }
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_scan_overhead FOLDER [ROUNDS] [cold]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const bool cold = argc > 3 && std::string(argv[3]) == "cold";
    try {
        if (!Quarvel::init()) { // pins the process to one processor, as every host
            std::fprintf(stderr, "bench_scan_overhead: no databases in %s\n", cl_retdbdir());
            return 2;
        }
        const PlainEngine plain;
        std::vector<std::string> files;
        const auto listStart = Clock::now();
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path().string());
            }
        }
        const double listing = Seconds(Clock::now() - listStart).count();
        if (files.empty()) {
            std::fprintf(stderr, "bench_scan_overhead: no files under %s\n", folder.c_str());
            return 2;
        }

        plainScan(plain, files); // warm both caches
        folderScan(folder);
        std::vector<double> plainTimes;
        std::vector<double> folderTimes;
        std::vector<double> plainCpu;
        std::vector<double> folderCpu;
        long plainInfected = 0;
        long folderInfected = 0;
        for (int i = 0; i < rounds; ++i) {
            // Alternating which side goes first spreads a drift of the machine's load evenly.
            Round p;
            Round f;
            for (int side = 0; side < 2; ++side) {
                if (cold) {
                    dropPageCache();
                }
                if ((side + i) % 2 == 0) {
                    p = plainScan(plain, files);
                } else {
                    f = folderScan(folder);
                }
            }
            plainTimes.push_back(p.seconds);
            folderTimes.push_back(f.seconds);
            plainCpu.push_back(p.cpuSeconds);
            folderCpu.push_back(f.cpuSeconds);
            plainInfected = p.infected;
            folderInfected = f.infected;
            std::printf(
                "round %d: plain %.3f s (processor %.3f), folder scan %.3f s (processor %.3f), ratio %.3f\n",
                i, p.seconds, p.cpuSeconds, f.seconds, f.cpuSeconds, f.seconds / p.seconds);
        }
        const double plainMedian = median(plainTimes);
        const double folderMedian = median(folderTimes);
        const auto count = static_cast<double>(files.size());
        std::printf("files: %zu, rounds: %d%s, detections: folder scan %ld, plain %ld\n", files.size(),
                    rounds, cold ? " (page cache dropped before each side)" : "", folderInfected,
                    plainInfected);
        std::printf("plain cl_scanfile, sum over the files: %.4f s (%.2f us per file)\n", plainMedian,
                    plainMedian / count * 1e6);
        std::printf("Quarvel::scanFolder, call to last callback: %.4f s (%.2f us per file)\n", folderMedian,
                    folderMedian / count * 1e6);
        std::printf("listing the tree alone (std::filesystem, once): %.4f s (%.2f us per file)\n", listing,
                    listing / count * 1e6);
        std::printf("overhead per file, wall time: %.2f us; ratio folder scan / plain: %.3f\n",
                    (folderMedian - plainMedian) / count * 1e6, folderMedian / plainMedian);
        const double plainCpuMedian = median(plainCpu);
        const double folderCpuMedian = median(folderCpu);
        std::printf("overhead per file, processor time: %.2f us; ratio folder scan / plain: %.3f\n",
                    (folderCpuMedian - plainCpuMedian) / count * 1e6, folderCpuMedian / plainCpuMedian);
        std::printf("ratio folder scan / sum of cl_scanfile calls%s: wall %.3f (%s), processor time %.3f\n",
                    cold ? ", cold" : "", folderMedian / plainMedian,
                    cold ? "below 1 as far as the read-ahead hides the disk" : "target: at most 1.02",
                    folderCpuMedian / plainCpuMedian);
        Quarvel::uninit();
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_scan_overhead: %s\n", error.what());
        return 2;
    }
}
