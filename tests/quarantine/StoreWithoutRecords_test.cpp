// A drive whose file system keeps neither extended attributes nor unnamed files, as FAT and exFAT
// (another folder mounted through FUSE with bindfs --xattr-none): copies are stored without a
// record, and a lost index still deletes none of them; isolates killed at any moment and the
// index then moved away lose no file. Runs in the private mount namespace of the end-to-end
// runner.
#include "quarvel/Quarvel.h"
#include "support/StressRounds.h"
#include "support/TempDrives.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/mount.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class BareDrive {
public:
    explicit BareDrive(TempDrives& drives) {
        const fs::path under = drives.root() / "under";
        folder = drives.root() / "bare";
        fs::create_directories(under);
        fs::create_directories(folder);
        const std::string command =
            "bindfs --xattr-none '" + under.string() + "' '" + folder.string() + "' 2>/dev/null";
        mounted = std::system(command.c_str()) == 0;
        if (mounted) {
            letter = drives.add(folder);
        }
    }
    ~BareDrive() {
        if (mounted) {
            ::umount2(folder.c_str(), MNT_DETACH);
        }
    }
    // True when the mount refuses both, as this case needs.
    bool keepsNeitherAttributesNorUnnamedFiles() const {
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
        if (fd >= 0) {
            ::close(fd);
            return false;
        }
        const fs::path probe = folder / "probe";
        TempDrives::write(probe, "");
        const bool refused = ::setxattr(probe.c_str(), "user.probe", "1", 1, 0) != 0;
        fs::remove(probe);
        return refused;
    }
    std::string text(const std::string& rest) const { return TempDrives::text(letter, rest); }
    fs::path store() const { return folder / ".KVXISOLateDrive"; }
    std::size_t copies() const {
        std::size_t count = 0;
        for (const auto& item : fs::directory_iterator(store())) {
            count += item.path().extension() == ".isofile" ? 1 : 0;
        }
        return count;
    }

    fs::path folder;
    bool mounted = false;
    char letter = 0;
};

#define REQUIRE_BARE_DRIVE(drive)                                                                            \
    if (!(drive).mounted) {                                                                                  \
        GTEST_SKIP() << "no FUSE mount here (bindfs, /dev/fuse, a private mount namespace as root)";         \
    }                                                                                                        \
    if (!(drive).keepsNeitherAttributesNorUnnamedFiles()) {                                                  \
        GTEST_SKIP() << "this FUSE mount keeps attributes or unnamed files";                                 \
    }

} // namespace

TEST(StoreWithoutRecords, ALostIndexDeletesNoCopyAndEachRestoresByItsPath) {
    TempDrives drives;
    BareDrive drive(drives);
    REQUIRE_BARE_DRIVE(drive);
    const std::string letter(1, drive.letter);
    for (int i = 0; i < 3; ++i) {
        TempDrives::write(drive.folder / "in" / std::to_string(i), "file " + std::to_string(i));
        ASSERT_TRUE(Quarvel::isolateFile(drive.text("in\\" + std::to_string(i)), "", true));
    }
    ASSERT_EQ(Quarvel::getIsolateFiles(letter).size(), 3u);
    fs::rename(drive.store() / "KVXISOLateFiles.desc", drive.folder / "moved-away.desc");

    // Nothing to rebuild from, and nothing deleted: not by listings, nor after an isolate saved
    // a new index.
    EXPECT_TRUE(Quarvel::getIsolateFiles(letter).empty());
    TempDrives::write(drive.folder / "in" / "later", "later");
    ASSERT_TRUE(Quarvel::isolateFile(drive.text("in\\later"), "", true));
    EXPECT_EQ(Quarvel::getIsolateFiles(letter).size(), 1u);
    EXPECT_EQ(Quarvel::getIsolateFiles(letter).size(), 1u);
    EXPECT_EQ(drive.copies(), 4u);

    const MarnRepairResult repaired = Quarvel::repairIsolateFiles(letter);
    ASSERT_TRUE(repaired.repaired) << repaired.error;
    EXPECT_EQ(repaired.entriesBack, 0u);
    EXPECT_EQ(repaired.withoutRecord.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Quarvel::unisolateFile(drive.text("in\\" + std::to_string(i))));
        EXPECT_EQ(TempDrives::read(drive.folder / "in" / std::to_string(i)), "file " + std::to_string(i));
    }
    EXPECT_TRUE(Quarvel::repairIsolateFiles(letter).withoutRecord.empty());
}

TEST(StoreWithoutRecords, KilledIsolatesAndAnIndexMovedAwayLoseNoFile) {
    TempDrives drives;
    BareDrive drive(drives);
    REQUIRE_BARE_DRIVE(drive);
    const std::string letter(1, drive.letter);
    std::string bytes = "quarantined\n";
    bytes.resize(1 << 20, 'q');
    const auto isolateInChild = [&](const std::string& text, std::optional<std::chrono::microseconds> after) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::_exit(Quarvel::isolateFile(text, "", true) ? 0 : 1);
        }
        if (after) {
            std::this_thread::sleep_for(*after);
            ::kill(child, SIGKILL);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
    };
    TempDrives::write(drive.folder / "timed", bytes);
    const auto start = std::chrono::steady_clock::now();
    isolateInChild(drive.text("timed"), std::nullopt);
    const auto whole =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

    std::mt19937 random(2029);
    int stored = 0;
    for (int round = 0, n = quarvel::test::stressRounds(12); round < n; ++round) {
        SCOPED_TRACE(round);
        const std::string name = "f" + std::to_string(round);
        TempDrives::write(drive.folder / name, bytes);
        isolateInChild(drive.text(name), std::chrono::microseconds(random() % (whole.count() * 11 / 10 + 1)));
        fs::remove(drive.store() / "KVXISOLateFiles.desc");
        Quarvel::getIsolateFiles(letter);
        // Every file killed so far: in its place whole, or restored by its path.
        for (int earlier = 0; earlier <= round; ++earlier) {
            const fs::path source = drive.folder / ("f" + std::to_string(earlier));
            if (!fs::exists(source)) {
                ASSERT_TRUE(Quarvel::unisolateFile(drive.text("f" + std::to_string(earlier)))) << earlier;
                ++stored;
            }
            EXPECT_EQ(TempDrives::read(source), bytes) << earlier;
        }
    }
    std::printf("[ killed isolates without records ] %d files restored by their path after the index went\n",
                stored);
}
