// Fills the quarantine store of drive B (the folder given) up to COUNT entries, for the store
// benchmarks: small files made under FOLDER/fill and isolated in batches, their sources deleted.
//
//   bench_store_fill FOLDER FROM COUNT      (files FROM to COUNT-1; the store holds FROM already)
#include "quarvel/Quarvel.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bench_store_fill FOLDER FROM COUNT\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::canonical(argv[1]);
    const long from = std::atol(argv[2]);
    const long count = std::atol(argv[3]);
    ::setenv("QUARVEL_DRIVES", ("B=" + folder.string()).c_str(), 1);
    std::filesystem::create_directories(folder / "fill");
    for (long start = from; start < count; start += 1000) {
        std::vector<MarnIsolateRequest> files;
        for (long i = start; i < std::min(count, start + 1000); ++i) {
            const std::string name = "f" + std::to_string(i) + ".bin";
            std::ofstream(folder / "fill" / name) << "quarantined file " << i << "\n";
            files.push_back({"B:\\fill\\" + name, "Bench.Fill"});
        }
        for (const auto& result : Quarvel::isolateFiles(files, true)) {
            if (!result.isolated) {
                std::fprintf(stderr, "bench_store_fill: isolate failed: errno %d\n", result.error);
                return 1;
            }
        }
    }
    return 0;
}
