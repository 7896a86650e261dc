#include "platform/InputFile.h"
#include "quarantine/MarnIsolateList.h"
#include "quarantine/Quarantine.h"
#include "support/StressRounds.h"
#include "support/TempDrives.h"
#include "util/Md5Text.h"

#include <atomic>
#include <gtest/gtest.h>
#include <set>
#include <thread>

using quarvel::platform::DriveText;

using namespace quarvel::quarantine;
using quarvel::test::stressRounds;

TEST(QuarantineThreads, IsolateRestoreAndListKeepIndexAndStoreInStep) {
    TempDrives drives;
    const char c = drives.add();
    const std::string drive(1, c);
    constexpr int kWorkers = 4;
    constexpr int kFiles = 6;
    const int kRounds = stressRounds(5);
    const auto name = [](int worker, int file) {
        return "w" + std::to_string(worker) + "\\f" + std::to_string(file);
    };
    const auto content = [](int worker, int file, int round) {
        return std::string(static_cast<std::size_t>(100 * file + round), static_cast<char>('a' + worker)) +
               std::to_string(round);
    };

    std::atomic<int> failures{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWorkers; ++w) {
        threads.emplace_back([&, w] {
            for (int round = 0; round < kRounds; ++round) {
                for (int f = 0; f < kFiles; ++f) {
                    const std::string path = TempDrives::text(c, name(w, f));
                    TempDrives::write(TempDrives::native(path), content(w, f, round));
                    failures += isolateFile(DriveText(path), "round " + std::to_string(round), true) ? 0 : 1;
                }
                // Restore the even files; the odd ones stay quarantined until the next round.
                for (int f = 0; f < kFiles; f += 2) {
                    const std::string path = TempDrives::text(c, name(w, f));
                    failures += unisolateFile(DriveText(path)) ? 0 : 1;
                    failures += TempDrives::read(TempDrives::native(path)) == content(w, f, round) ? 0 : 1;
                }
            }
        });
    }
    std::thread lister([&] {
        while (!done) {
            for (const auto& file : getIsolateFiles(drive).files) {
                failures += file.path.empty() ? 1 : 0;
            }
        }
    });
    for (auto& thread : threads) {
        thread.join();
    }
    done = true;
    lister.join();
    EXPECT_EQ(failures, 0);

    // The odd files of every worker, from the last round, and nothing else.
    std::set<std::string> expected;
    for (int w = 0; w < kWorkers; ++w) {
        for (int f = 1; f < kFiles; f += 2) {
            expected.insert(TempDrives::text(c, name(w, f)));
        }
    }
    std::set<std::string> listed;
    for (const auto& file : getIsolateFiles(drive).files) {
        listed.insert(file.path);
        EXPECT_EQ(file.info, "round " + std::to_string(kRounds - 1));
    }
    EXPECT_EQ(listed, expected);

    std::set<std::string> storedNames;
    for (const auto& item : std::filesystem::directory_iterator(drives.folder(c) / ".KVXISOLateDrive")) {
        storedNames.insert(item.path().filename().string());
    }
    MarnIsolateList index; // the file as another process would read it
    ASSERT_EQ(index.load(TempDrives::text(c, ".KVXISOLateDrive\\KVXISOLateFiles.desc")),
              IndexFileState::loaded);
    // Where the system keeps access lists apart from the permission bits, each copy has its
    // source's beside it, and a restored file's went with its copy.
    const bool listsKept =
        !quarvel::platform::InputFile(TempDrives::text(c, ".KVXISOLateDrive\\KVXISOLateFiles.desc"))
             .accessList()
             .empty();
    std::set<std::string> indexed{"KVXISOLateFiles.desc"};
    for (const auto& [key, entry] : index.entries()) {
        EXPECT_EQ(key, quarvel::util::md5Text(entry.path));
        indexed.insert(key + ".isofile");
        if (listsKept) {
            indexed.insert(key + ".isoacl");
        }
    }
    EXPECT_EQ(indexed, storedNames);
}
