// Quarantine throughput, side by side with cp in one run.
//
//   bench_quarantine [FOLDER] [MIB]      (defaults: a new folder under $TMPDIR, 1024)
//
// FOLDER is mapped as drive B for the run. Prints the median of three runs for each case and
// the ratios; then isolates 1,000 small files one after another, printing the time per hundred
// (every isolation rewrites the whole index, so this grows with the number of entries), and lists.
#include "quarvel/Quarvel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Every case starts with nothing left to write back from the one before.
double seconds(const std::function<void()>& work) {
    ::sync();
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[0].c_str());
        std::exit(1);
    }
}

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "%s failed\n", what);
        std::exit(1);
    }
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
    const std::size_t mebibytes = argc > 2 ? std::stoul(argv[2]) : 1024;
    ::setenv("QUARVEL_DRIVES", ("B=" + folder.string()).c_str(), 1);

    const fs::path big = folder / "big.bin";
    const std::string bigText = "B:\\big.bin";
    writeFile(big, mebibytes);
    std::printf("file: %zu MiB in %s\n", mebibytes, folder.c_str());

    // isolateFile keeping the source writes its copy to the system's cache, as cp does; a copy that
    // is about to be the only one (deleteSource, and every restore, which deletes the stored copy)
    // is flushed to disk first, so those compare with cp followed by sync.
    std::vector<double> cp, cpSync, isolateKeep, restoreOver, isolateDelete, restoreNew;
    for (int round = 0; round < 3; ++round) {
        const std::string copy = (folder / "copy.bin").string();
        cp.push_back(seconds([&] { run({"cp", big.string(), copy}); }));
        fs::remove(copy);
        cpSync.push_back(seconds([&] {
            run({"cp", big.string(), copy});
            run({"sync", copy});
        }));
        fs::remove(copy);
        isolateKeep.push_back(
            seconds([&] { require(Quarvel::isolateFile(bigText, "bench", false), "isolateFile"); }));
        restoreOver.push_back(seconds([&] { require(Quarvel::unisolateFile(bigText), "unisolateFile"); }));
        isolateDelete.push_back(
            seconds([&] { require(Quarvel::isolateFile(bigText, "bench", true), "isolateFile"); }));
        restoreNew.push_back(seconds([&] { require(Quarvel::unisolateFile(bigText), "unisolateFile"); }));
    }
    const double cpTime = median(cp), cpSyncTime = median(cpSync);
    std::printf("%-40s %8.3f s\n", "cp", cpTime);
    std::printf("%-40s %8.3f s\n", "cp + sync", cpSyncTime);
    const auto report = [&](const char* what, const std::vector<double>& times) {
        const double t = median(times);
        std::printf("%-40s %8.3f s   ratio to cp %5.2f   to cp + sync %5.2f\n", what, t, t / cpTime,
                    t / cpSyncTime);
    };
    report("isolateFile, source kept", isolateKeep);
    report("isolateFile, source deleted", isolateDelete);
    report("unisolateFile over the source", restoreOver);
    report("unisolateFile to a free path", restoreNew);
    fs::remove(big);

    // A thousand small files, one isolation after another.
    constexpr int kFiles = 1000;
    for (int i = 0; i < kFiles; ++i) {
        // Appended, not "f" + ...: g++ 12 at -O3 warns falsely (-Wrestrict) about the latter.
        std::string name = std::to_string(i);
        name.insert(0, 1, 'f');
        std::ofstream(folder / (name + ".txt")) << "file " << i << '\n';
    }
    std::printf("isolating %d files (time per hundred, index entries before):\n", kFiles);
    double total = 0;
    for (int block = 0; block < kFiles / 100; ++block) {
        const double t = seconds([&] {
            for (int i = block * 100; i < block * 100 + 100; ++i) {
                require(Quarvel::isolateFile("B:\\f" + std::to_string(i) + ".txt", "Bench.Signature", true),
                        "isolateFile");
            }
        });
        total += t;
        std::printf("  %4d..%4d  %8.3f s  %6.2f ms each\n", block * 100, block * 100 + 99, t, t * 10);
    }
    std::size_t listed = 0;
    const double listTime = seconds([&] { listed = Quarvel::getIsolateFiles("B").size(); });
    require(listed == kFiles, "listing");
    std::printf("total %.3f s\n", total);
    std::printf("getIsolateFiles of %zu entries: %.3f s\n", listed, listTime);
    fs::remove_all(folder);
    return 0;
}
