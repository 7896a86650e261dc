// Ways of making a scrambled copy of a file that is in the page cache, side by side in one run,
// each against the kernel's own copy (copy_file_range, what cp does):
//
//   bench_copy_ways [FOLDER] [MIB] [ROUNDS]      (defaults: a new folder under $TMPDIR, 512, 9)
//
// The way the quarantine copies (reads of 256 KiB into a buffer, scrambled there, written),
// against scrambling from a mapping of the source into a small buffer that is written (memory
// crossed once on the reading side), and from a mapping of the source straight into a mapping of
// the copy. Each round runs every way once, in an order rotated from round to round, each on a
// fresh copy after the one before was removed and the disk synced. Prints medians and ratios.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr char kKey[] = "4f1d6c2e-9a7b-4e35-8c0d-b1a2f3e4d5c6"; // any key of the stored length

// The transform as the quarantine applies it: byte i XOR key[i] while i < key length, then
// XOR key[0]; the bulk a word at a time in fixed blocks of words, as the store's copy does it,
// so that -O2 vectorises it.
void xorWord(char* out, const char* in, std::uint64_t pattern) {
    std::uint64_t word;
    std::memcpy(&word, in, sizeof word);
    word ^= pattern;
    std::memcpy(out, &word, sizeof word);
}

void scramble(char* out, const char* in, std::size_t size, std::uint64_t offset) {
    constexpr std::size_t keyLength = sizeof kKey - 1;
    constexpr std::size_t kWord = sizeof(std::uint64_t);
    constexpr std::size_t kBlock = 8 * kWord;
    std::size_t i = 0;
    for (; i < size && offset + i < keyLength; ++i) {
        out[i] = static_cast<char>(in[i] ^ kKey[offset + i]);
    }
    const std::uint64_t pattern = std::uint64_t{0x0101010101010101} * static_cast<unsigned char>(kKey[0]);
    for (; i + kBlock <= size; i += kBlock) {
        for (std::size_t k = 0; k < kBlock; k += kWord) {
            xorWord(out + i + k, in + i + k, pattern);
        }
    }
    for (; i < size; ++i) {
        out[i] = static_cast<char>(in[i] ^ kKey[0]);
    }
}

void require(bool ok, const char* what) {
    if (!ok) {
        std::perror(what);
        std::exit(1);
    }
}

std::size_t sizeOf(int fd) {
    struct stat status {};
    require(::fstat(fd, &status) == 0, "fstat");
    return static_cast<std::size_t>(status.st_size);
}

void writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        require(done > 0, "write");
        data += done;
        size -= static_cast<std::size_t>(done);
    }
}

void kernelCopy(int in, int out) {
    for (std::size_t left = sizeOf(in); left > 0;) {
        const ssize_t done = ::copy_file_range(in, nullptr, out, nullptr, left, 0);
        require(done > 0, "copy_file_range");
        left -= static_cast<std::size_t>(done);
    }
}

void readLoop(int in, int out) {
    std::vector<char> chunk(256 << 10);
    std::uint64_t offset = 0;
    for (;;) {
        const ssize_t got = ::read(in, chunk.data(), chunk.size());
        require(got >= 0, "read");
        if (got == 0) {
            return;
        }
        scramble(chunk.data(), chunk.data(), static_cast<std::size_t>(got), offset);
        writeAll(out, chunk.data(), static_cast<std::size_t>(got));
        offset += static_cast<std::uint64_t>(got);
    }
}

// The source mapped window by window, scrambled into a buffer of chunk bytes that is written.
void mappedSource(int in, int out, std::size_t window, std::size_t chunk) {
    const std::size_t size = sizeOf(in);
    std::vector<char> buffer(chunk);
    for (std::size_t start = 0; start < size; start += window) {
        const std::size_t length = std::min(window, size - start);
        void* mapped = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, in, static_cast<off_t>(start));
        require(mapped != MAP_FAILED, "mmap");
        ::madvise(mapped, length, MADV_SEQUENTIAL);
        const char* source = static_cast<const char*>(mapped);
        for (std::size_t at = 0; at < length; at += chunk) {
            const std::size_t n = std::min(chunk, length - at);
            scramble(buffer.data(), source + at, n, start + at);
            writeAll(out, buffer.data(), n);
        }
        ::munmap(mapped, length);
    }
}

// Both files mapped: the copy's blocks reserved first, its pages made writable ahead of each
// window, the source scrambled straight into them.
void mappedBoth(int in, int out) {
    constexpr std::size_t window = 8 << 20;
    const std::size_t size = sizeOf(in);
    require(::fallocate(out, 0, 0, static_cast<off_t>(size)) == 0, "fallocate");
    for (std::size_t start = 0; start < size; start += window) {
        const std::size_t length = std::min(window, size - start);
        void* source =
            ::mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, in, static_cast<off_t>(start));
        void* target =
            ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, out, static_cast<off_t>(start));
        require(source != MAP_FAILED && target != MAP_FAILED, "mmap");
        ::madvise(target, length, MADV_POPULATE_WRITE);
        scramble(static_cast<char*>(target), static_cast<const char*>(source), length, start);
        ::munmap(source, length);
        ::munmap(target, length);
    }
}

struct Way {
    const char* name;
    std::function<void(int, int)> copy;
    std::vector<double> times;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
    const std::size_t mebibytes = argc > 2 ? std::stoul(argv[2]) : 512;
    const int rounds = argc > 3 ? std::stoi(argv[3]) : 9;
    const fs::path source = folder / "source.bin";
    const fs::path copy = folder / "copy.bin";
    {
        std::ofstream out(source, std::ios::binary);
        std::vector<char> chunk(1 << 20);
        for (std::size_t i = 0; i < mebibytes; ++i) {
            std::generate(chunk.begin(), chunk.end(),
                          [n = i * 7919]() mutable { return static_cast<char>(n++ * 31); });
            out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        }
    }
    std::vector<Way> ways = {
        {"copy_file_range (cp)", kernelCopy, {}},
        {"read 256 KiB, scramble, write (the store's)", readLoop, {}},
        {"source mapped 8 MiB at a time, 256 KiB written",
         [](int in, int out) { mappedSource(in, out, 8 << 20, 256 << 10); },
         {}},
        {"source mapped whole, 128 KiB written",
         [](int in, int out) { mappedSource(in, out, sizeOf(in), 128 << 10); },
         {}},
        {"both mapped, scrambled across", mappedBoth, {}},
    };
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t i = 0; i < ways.size(); ++i) {
            Way& way = ways[(i + static_cast<std::size_t>(round)) % ways.size()];
            fs::remove(copy);
            ::sync();
            const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
            const int out = ::open(copy.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            require(in >= 0 && out >= 0, "open");
            const auto start = std::chrono::steady_clock::now();
            way.copy(in, out);
            ::close(out);
            way.times.push_back(
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            ::close(in);
        }
    }
    std::printf("build: %s\n", QUARVEL_BENCH_BUILD);
    std::printf("%zu MiB in the page cache, %d rounds, median\n", mebibytes, rounds);
    const double kernel = median(ways.front().times);
    for (const Way& way : ways) {
        const double t = median(way.times);
        const auto [low, high] = std::minmax_element(way.times.begin(), way.times.end());
        std::printf("%-48s %7.3fs  (%.3f..%.3f)  / copy_file_range %5.2f\n", way.name, t, *low, *high,
                    t / kernel);
    }
    if (argc <= 1) {
        fs::remove_all(folder);
    } else {
        fs::remove(source);
        fs::remove(copy);
    }
    return 0;
}
