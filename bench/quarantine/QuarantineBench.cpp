// Quarantine throughput, side by side with cp in one run.
//
//   bench_quarantine [FOLDER] [MIB] [ROUNDS]      (defaults: a new folder under $TMPDIR, 512, 5)
//
// FOLDER is mapped as drive B for the run. Each round runs every case once in each of two states
// of memory, in an order rotated from one round to the next: right after cache pages as large as
// the copy were freed, and warm, right after a cp of the same file whose copy was removed again
// (memory a copy has just used, never pages the system may have handed back to its host). Each
// case is set up (and its source read into the cache) outside the timing and starts on a quiet
// disk. Prints, for each state, the median of the rounds for each case, its ratio to what a user
// would run instead and the target beside it. Then builds a store of 1,000 entries
// and times isolations into it and listings of it. BENCH_VERBOSE=1 prints each time as it is
// taken, with the processor time it took.
#include "quarvel/Quarvel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "%s failed\n", what);
        std::exit(1);
    }
}

void run(const std::vector<std::string>& argv) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> args;
        for (const auto& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        std::_Exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    require(WIFEXITED(status) && WEXITSTATUS(status) == 0, argv[0].c_str());
}

void writeFile(const fs::path& file, std::size_t mebibytes) {
    std::ofstream out(file, std::ios::binary);
    std::vector<char> chunk(1 << 20);
    for (std::size_t i = 0; i < chunk.size(); ++i) {
        chunk[i] = static_cast<char>(i * 31 + 7);
    }
    for (std::size_t i = 0; i < mebibytes; ++i) {
        chunk[0] = static_cast<char>(i);
        out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
    require(static_cast<bool>(out.flush()), "writing the source file");
}

// A file held in the cache while a case is set up: every case copies from the cache, as cp does
// after a first use, even while other programs on the machine drop the system's caches (pages
// mapped into a process stay). Let go right before the timing, which then includes freeing what
// the case deletes or replaces.
class CachedFile {
public:
    explicit CachedFile(const fs::path& file) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat status {};
        if (fd >= 0 && ::fstat(fd, &status) == 0 && status.st_size > 0) {
            m_size = static_cast<std::size_t>(status.st_size);
            m_data = ::mmap(nullptr, m_size, PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    ~CachedFile() {
        if (m_data != MAP_FAILED) {
            ::munmap(m_data, m_size);
        }
    }
    CachedFile(const CachedFile&) = delete;
    CachedFile& operator=(const CachedFile&) = delete;

private:
    void* m_data = MAP_FAILED;
    std::size_t m_size = 0;
};

// Nothing left to write back, and what the case before freed off its caller's path freed too:
// the free space of the file system holding folder stays still for a while.
void quiet(const fs::path& folder) {
    std::uintmax_t before = 0;
    for (int i = 0; i < 50; ++i) {
        ::sync();
        const std::uintmax_t now = fs::space(folder).free;
        if (i > 0 && now == before) {
            break;
        }
        before = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

// Memory that the system handed back to the machine it runs on (a virtual machine reports free
// pages to its host) costs a fault on the host at its first use again: a copy into such pages
// takes several times as long, whatever makes it. So that no case gets such pages where another
// gets pages freed a moment before, each starts right after the cache pages of a scratch file
// as large as its copy are freed (never written back: the file goes before that).
void recycleCacheMemory(const fs::path& scratch, std::size_t bytes) {
    {
        std::ofstream out(scratch, std::ios::binary);
        const std::vector<char> chunk(1 << 20, 's');
        for (std::size_t done = 0; done < bytes; done += chunk.size()) {
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        }
    }
    fs::remove(scratch);
}

// User and system time of this process and its waited-for children so far.
double processorSeconds() {
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        ::getrusage(who, &usage);
        total += static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

double seconds(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Case {
    const char* name;
    const char* against; // the row it is compared with, or nothing for a row of its own
    double target;       // the ratio it must stay under; 0 for none
    std::function<void()> setUp;
    std::function<void()> work;
    std::vector<double> times[3]; // per state of memory, as kStates lists them
};

// The states of memory a case may start in.
enum State { kFreedPages, kWarm, kDropped };
constexpr const char* kStates[] = {"cache pages freed right before",
                                   "warm: right after cp of the same file, its copy removed",
                                   "page cache dropped right before: the source read from the disk"};

// Empties the page cache (root only); false where the process may not.
bool dropPageCache() {
    ::sync();
    std::ofstream drop("/proc/sys/vm/drop_caches");
    drop << "3\n";
    drop.flush();
    return static_cast<bool>(drop);
}

} // namespace

int main(int argc, char** argv) {
    fs::path folder;
    if (argc > 1) {
        folder = argv[1];
        fs::create_directories(folder);
    } else {
        std::string pattern = (fs::temp_directory_path() / "quarvel-bench.XXXXXX").string();
        require(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
        folder = pattern;
    }
    folder = fs::canonical(folder);
    const std::size_t mebibytes = argc > 2 ? std::stoul(argv[2]) : 512;
    const int rounds = argc > 3 ? std::stoi(argv[3]) : 5;
    const bool verbose = std::getenv("BENCH_VERBOSE") != nullptr; // each time as it is taken
    ::setenv("QUARVEL_DRIVES", ("B=" + folder.string()).c_str(), 1);

    const fs::path pristine = folder / "pristine.bin";
    const fs::path big = folder / "big.bin";
    const fs::path copy = folder / "copy.bin";
    const fs::path store = folder / ".KVXISOLateDrive";
    const std::string bigText = "B:\\big.bin";
    writeFile(pristine, mebibytes);
    std::printf("build: %s\n", QUARVEL_BENCH_BUILD);
    std::printf("file: %zu MiB in %s, %d rounds, median\n", mebibytes, folder.c_str(), rounds);
    const bool canDrop = ::geteuid() == 0 && dropPageCache();
    if (!canDrop) {
        std::printf("(not root: no case after the page cache was dropped)\n");
    }
    const std::size_t states = canDrop ? 3 : 2;

    // What each case starts from: the source there or not, its stored copy there or not. A store
    // removed as a whole reads as an empty index.
    const auto source = [&](bool present) {
        if (present && !fs::exists(big)) {
            run({"cp", pristine.string(), big.string()});
        }
        if (!present) {
            fs::remove(big);
        }
    };
    const auto storedCopy = [&](bool present) {
        if (!present) {
            fs::remove_all(store);
            return;
        }
        const bool hadSource = fs::exists(big);
        source(true);
        if (Quarvel::getIsolateFiles("B").empty()) {
            require(Quarvel::isolateFile(bigText, "bench", false), "isolateFile");
        }
        source(hadSource);
    };
    const auto noCopy = [&] { fs::remove(copy); };
    const auto isolating = [&](bool deleteSource) {
        return std::function<void()>([&, deleteSource] {
            require(Quarvel::isolateFile(bigText, "bench", deleteSource), "isolateFile");
        });
    };
    const std::function<void()> restoring = [&] {
        require(Quarvel::unisolateFile(bigText), "unisolateFile");
    };

    // isolateFile keeping the source leaves its copy in the system's cache, as cp does; a copy that
    // is about to be the only one (the source deleted, and every restore, which deletes the stored
    // copy) is flushed to the disk first, so those compare with cp followed by sync of the file.
    std::vector<Case> cases = {
        {"cp",
         nullptr,
         0,
         [&] { noCopy(); },
         [&] {
             run({"cp", big.string(), copy.string()});
         },
         {}},
        {"cp + sync FILE",
         nullptr,
         0,
         [&] { noCopy(); },
         [&] {
             run({"cp", big.string(), copy.string()});
             run({"sync", copy.string()});
         },
         {}},
        {"isolateFile, source kept", "cp", 1.25, [&] { storedCopy(false); }, isolating(false), {}},
        {"isolateFile again, older copy replaced",
         "cp",
         1.25,
         [&] { storedCopy(true); },
         isolating(false),
         {}},
        {"isolateFile, source deleted",
         "cp + sync FILE",
         1.15,
         [&] { storedCopy(false); },
         isolating(true),
         {}},
        {"unisolateFile to a free path",
         "cp + sync FILE",
         1.15,
         [&] {
             storedCopy(true);
             source(false);
         },
         restoring,
         {}},
        {"unisolateFile over the file there",
         "cp + sync FILE",
         1.15,
         [&] {
             storedCopy(true);
             source(true);
         },
         restoring,
         {}},
    };
    const fs::path warmCopy = folder / "warm.bin";
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < states * cases.size(); ++i) {
            Case& c = cases[(i / states + static_cast<std::size_t>(round)) % cases.size()];
            const State state = static_cast<State>((i + static_cast<std::size_t>(round)) % states);
            source(true); // every case reads big.bin or the stored copy made from it
            c.setUp();
            std::vector<std::unique_ptr<CachedFile>> cached;
            if (fs::exists(big)) {
                cached.push_back(std::make_unique<CachedFile>(big));
            }
            if (fs::exists(store)) {
                for (const auto& stored : fs::directory_iterator(store)) {
                    cached.push_back(std::make_unique<CachedFile>(stored.path()));
                }
            }
            quiet(folder);
            if (state == kFreedPages) {
                recycleCacheMemory(folder / "scratch.bin", (mebibytes + 64) << 20);
            } else if (state == kDropped) {
                cached.clear();
                dropPageCache();
            } else {
                // As a host that copied the file a moment before and let the copy go: the case
                // gets the pages cp had just used.
                run({"cp", pristine.string(), warmCopy.string()});
                fs::remove(warmCopy);
            }
            cached.clear(); // held no longer: a file the case deletes or replaces is the case's to free
            const double processor = processorSeconds();
            c.times[state].push_back(seconds(c.work));
            if (verbose) {
                std::printf("  round %d  %-5s %-40s %.3f s (processor %.3f s)\n", round,
                            state == kWarm      ? "warm"
                            : state == kDropped ? "cold"
                                                : "freed",
                            c.name, c.times[state].back(), processorSeconds() - processor);
            }
            fs::remove(warmCopy);
        }
    }
    bool allMet = true;
    for (std::size_t s = 0; s < states; ++s) {
        const auto state = static_cast<State>(s);
        const auto medianOf = [&](const char* name) {
            for (const Case& c : cases) {
                if (std::string(c.name) == name) {
                    return median(c.times[state]);
                }
            }
            return 0.0;
        };
        std::printf("%s:\n", kStates[state]);
        std::printf("%-40s %8s %15s  %-16s %6s  %s\n", "case", "median", "(min..max)", "against", "ratio",
                    "target");
        for (const Case& c : cases) {
            const std::vector<double>& times = c.times[state];
            const double t = median(times);
            const auto [low, high] = std::minmax_element(times.begin(), times.end());
            std::printf("%-40s %7.3fs  (%.3f..%.3f)", c.name, t, *low, *high);
            if (c.against == nullptr) {
                std::printf("\n");
                continue;
            }
            const double ratio = t / medianOf(c.against);
            const bool met = ratio <= c.target;
            allMet = allMet && met;
            std::printf("  %-16s %6.2f  <= %.2f %s\n", c.against, ratio, c.target, met ? "met" : "NOT MET");
        }
    }
    source(false);
    fs::remove(pristine);
    fs::remove_all(store);

    // A store of a thousand entries, then isolations into it and listings of it.
    constexpr int kEntries = 1000;
    constexpr int kTimed = 21;
    const auto smallFile = [&](int i) {
        // Appended, not "f" + ...: g++ 12 at -O3 warns falsely (-Wrestrict) about the latter.
        std::string name = std::to_string(i);
        name.insert(0, 1, 'f');
        name += ".txt";
        std::ofstream(folder / name) << "file " << i << '\n';
        return "B:\\" + name;
    };
    const double building = seconds([&] {
        for (int i = 0; i < kEntries; ++i) {
            require(Quarvel::isolateFile(smallFile(i), "Bench.Signature", true), "isolateFile");
        }
    });
    std::printf("building a store of %d entries (isolate with delete, one after another): %.2f ms each\n",
                kEntries, building * 1000 / kEntries);
    std::vector<double> isolateKept, isolateDeleted, listing;
    for (int i = 0; i < kTimed; ++i) {
        const std::string kept = smallFile(kEntries + 2 * i);
        const std::string deleted = smallFile(kEntries + 2 * i + 1);
        isolateKept.push_back(
            seconds([&] { require(Quarvel::isolateFile(kept, "Bench", false), "isolateFile"); }));
        isolateDeleted.push_back(
            seconds([&] { require(Quarvel::isolateFile(deleted, "Bench", true), "isolateFile"); }));
        std::size_t listed = 0;
        listing.push_back(seconds([&] { listed = Quarvel::getIsolateFiles("B").size(); }));
        require(listed == static_cast<std::size_t>(kEntries + 2 * i + 2), "listing");
    }
    const auto reportMs = [&](const char* what, const std::vector<double>& times) {
        const double ms = median(times) * 1000;
        const bool met = ms < 5;
        allMet = allMet && met;
        std::printf("%-40s %7.2f ms (max %.2f)  < 5 ms %s\n", what, ms,
                    *std::max_element(times.begin(), times.end()) * 1000, met ? "met" : "NOT MET");
    };
    std::printf("store of %d..%d entries, %d times each, median:\n", kEntries, kEntries + 2 * kTimed, kTimed);
    reportMs("isolateFile, source kept", isolateKept);
    reportMs("isolateFile, source deleted", isolateDeleted);
    reportMs("getIsolateFiles", listing);
    fs::remove_all(folder);
    std::printf("%s\n", allMet ? "every target met" : "some target not met");
    return 0;
}
