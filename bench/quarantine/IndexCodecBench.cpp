// The index's own codec against Boost.Serialization's text archive, on the same entries in one
// run, and a whole load and save of the index file.
//
//   bench_index_codec [ROUNDS] [FOLDER]      (defaults: 15 and a new folder under $TMPDIR)
//
// For 1,000, 10,000, 50,000 and 100,000 entries (a digest key, a path of some 45 bytes and a detection
// name, as a store holds them): the median time of writing the archive text and of reading it,
// by the codec and by Boost, in alternating order, and Boost's time over the codec's. Then the
// index of 50,000 entries (about 2.3 MB) loaded from its file by a fresh index and saved back,
// text mode, link into place and flush included, and a load of a file that is unchanged since
// this index read it (the in-memory index serves).
#include "platform/TextFile.h"
#include "quarantine/IndexArchive.h"
#include "quarantine/MarnIsolateList.h"
#include "support/BoostIndexArchive.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using quarvel::quarantine::IndexEntries;
using quarvel::quarantine::MarnIsolateList;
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

IndexEntries storeOf(int count) {
    IndexEntries entries;
    for (int i = 0; i < count; ++i) {
        char key[17];
        std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(i) * 0x9E3779B97F4A7C15ull);
        quarvel::quarantine::MarnIsolateModel entry;
        entry.path = "C:\\in\\d" + std::to_string(i % 97) + "\\f" + std::to_string(i);
        entry.info = i % 5 == 0 ? "Win.Test.A" : "Eicar";
        entries.emplace(key, std::move(entry));
    }
    return entries;
}

double millisecondsOf(const std::function<void()>& work) {
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    fs::path folder = argc > 2 ? fs::path(argv[2])
                               : fs::temp_directory_path() / ("quarvel-codec-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    folder = fs::canonical(folder);

    std::printf("%-8s %9s | %10s %10s %7s | %10s %10s %7s\n", "entries", "bytes", "codec w", "Boost w",
                "ratio", "codec r", "Boost r", "ratio");
    for (const int count : {1000, 10000, 50000, 100000}) {
        // As a process holds them after reading the index file: its nodes made in key order.
        const std::string text = quarvel::quarantine::writeIndexArchive(storeOf(count));
        const IndexEntries entries = *quarvel::quarantine::readIndexArchive(text);
        require(quarvel::test::boostWritten(entries).substr(29) == text.substr(29), "the same bytes");
        std::vector<double> codecWrite, boostWrite, codecRead, boostRead;
        std::size_t sink = 0;
        for (int r = 0; r < rounds; ++r) {
            const auto codecW = [&] { sink += quarvel::quarantine::writeIndexArchive(entries).size(); };
            const auto boostW = [&] { sink += quarvel::test::boostWritten(entries).size(); };
            const auto codecR = [&] { sink += quarvel::quarantine::readIndexArchive(text)->size(); };
            const auto boostR = [&] { sink += quarvel::test::boostRead(text).size(); };
            if (r % 2 == 0) { // the order turned round each round
                codecWrite.push_back(millisecondsOf(codecW));
                boostWrite.push_back(millisecondsOf(boostW));
                codecRead.push_back(millisecondsOf(codecR));
                boostRead.push_back(millisecondsOf(boostR));
            } else {
                boostRead.push_back(millisecondsOf(boostR));
                codecRead.push_back(millisecondsOf(codecR));
                boostWrite.push_back(millisecondsOf(boostW));
                codecWrite.push_back(millisecondsOf(codecW));
            }
        }
        require(sink > 0, "work done");
        std::printf("%-8d %9zu | %8.3fms %8.3fms %7.1f | %8.3fms %8.3fms %7.1f\n", count, text.size(),
                    median(codecWrite), median(boostWrite), median(boostWrite) / median(codecWrite),
                    median(codecRead), median(boostRead), median(boostRead) / median(codecRead));
    }

    // The index file of a store of 50,000 entries, as an operation of a fresh process meets it.
    ::setenv("QUARVEL_DRIVES", ("B=" + folder.string()).c_str(), 1);
    const std::string file = "B:\\KVXISOLateFiles.desc";
    {
        MarnIsolateList writer;
        for (const auto& [key, entry] : storeOf(50000)) {
            writer.put(key, entry);
        }
        require(writer.save(file).has_value(), "writing the index file");
    }
    std::vector<double> load, text, save, current;
    for (int r = 0; r < rounds; ++r) {
        MarnIsolateList index;
        load.push_back(millisecondsOf(
            [&] { require(index.load(file) == quarvel::quarantine::IndexFileState::loaded, "load"); }));
        text.push_back(millisecondsOf([&] { require(!index.toArchiveText().empty(), "text"); }));
        save.push_back(millisecondsOf([&] { require(index.save(file).has_value(), "save"); }));
        current.push_back(millisecondsOf([&] { index.load(file); }));
    }
    std::printf(
        "index file of 50,000 entries (%ju bytes), fresh index: load %.3f ms, save %.3f ms with its flush "
        "to disk (target: a few ms each), of which the text %.3f ms; load of an unchanged file %.3f ms\n",
        static_cast<std::uintmax_t>(fs::file_size(folder / "KVXISOLateFiles.desc")), median(load),
        median(save), median(text), median(current));
    if (argc <= 2) {
        fs::remove_all(folder);
    }
    return 0;
}
