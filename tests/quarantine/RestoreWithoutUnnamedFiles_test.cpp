// A drive whose file system has no unnamed files (another folder mounted through FUSE with
// bindfs): a restore writes under a temporary name there. Restores killed at any moment leave the
// old file or the new one and no readable temporary, and the next restore into the folder removes
// what a kill left. Runs in the private mount namespace of the end-to-end runner.
#include "quarvel/Quarvel.h"
#include "support/StressRounds.h"
#include "support/TempDrives.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class FuseDrive {
public:
    explicit FuseDrive(TempDrives& drives) {
        const fs::path under = drives.root() / "under";
        folder = drives.root() / "fuse";
        fs::create_directories(under);
        fs::create_directories(folder);
        const std::string command = "bindfs '" + under.string() + "' '" + folder.string() + "' 2>/dev/null";
        mounted = std::system(command.c_str()) == 0;
        if (mounted) {
            letter = drives.add(folder);
        }
    }
    ~FuseDrive() {
        if (mounted) {
            ::umount2(folder.c_str(), MNT_DETACH);
        }
    }
    // True when the file system refuses unnamed files, as this case needs.
    bool hasNoUnnamedFiles() const {
        const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
        if (fd >= 0) {
            ::close(fd);
            return false;
        }
        return true;
    }

    fs::path folder;
    bool mounted = false;
    char letter = 0;
};

// Runs an unisolateFile in a child process, killed after `after` when given (and still running).
void restoreInChild(const std::string& path, std::optional<std::chrono::microseconds> after) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::_exit(Quarvel::unisolateFile(path) ? 0 : 1);
    }
    if (after) {
        std::this_thread::sleep_for(*after);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

bool isListed(char letter, const std::string& path) {
    for (const auto& item : Quarvel::getIsolateFiles(std::string(1, letter))) {
        if (item.path == path) {
            return true;
        }
    }
    return false;
}

} // namespace

TEST(RestoreWithoutUnnamedFiles, KilledRestoresLeaveNoReadableTemporary) {
    TempDrives drives;
    FuseDrive drive(drives);
    if (!drive.mounted) {
        GTEST_SKIP() << "no FUSE mount here (bindfs, /dev/fuse, a private mount namespace as root)";
    }
    if (!drive.hasNoUnnamedFiles()) {
        GTEST_SKIP() << "this FUSE mount has unnamed files";
    }
    std::string quarantined = "quarantined\n";
    quarantined.resize(2 << 20, 'q');
    const std::string old = "the file written since\n";
    const fs::path native = drive.folder / "over" / "f";
    const std::string text = TempDrives::text(drive.letter, "over\\f");
    TempDrives::write(native, quarantined);
    ASSERT_TRUE(Quarvel::isolateFile(text, "", false));

    // How long a whole restore takes here, so that kills land anywhere in one.
    const auto start = std::chrono::steady_clock::now();
    restoreInChild(text, std::nullopt);
    const auto whole =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(TempDrives::read(native) == quarantined);

    std::mt19937 random(97531);
    int leftovers = 0;
    int restored = 0;
    for (int round = 0, n = quarvel::test::stressRounds(60); round < n; ++round) {
        if (!isListed(drive.letter, text)) {
            ASSERT_TRUE(Quarvel::isolateFile(text, "", false)) << "round " << round;
        }
        TempDrives::write(native, old);
        restoreInChild(text, std::chrono::microseconds(random() % (whole.count() * 11 / 10 + 1)));
        for (const auto& item : fs::directory_iterator(native.parent_path())) {
            const std::string name = item.path().filename().string();
            if (name == "f") {
                continue;
            }
            struct stat status {};
            ASSERT_EQ(::lstat(item.path().c_str(), &status), 0);
            EXPECT_TRUE(name.starts_with(".~quarvel-")) << name;
            EXPECT_EQ(status.st_mode & 07777, 0u) << name << ": a temporary left readable";
            ++leftovers;
        }
        const bool stands = fs::exists(native);
        const std::string now = stands ? TempDrives::read(native) : "";
        EXPECT_TRUE(!stands || now == old || now == quarantined) << "round " << round;
        if (stands && now == quarantined) {
            ++restored;
        } else {
            EXPECT_TRUE(isListed(drive.letter, text)) << "round " << round << ": neither in place nor stored";
        }
    }
    std::printf("[ killed restores without unnamed files ] %d restored, %d temporaries of mode 0000 seen "
                "after kills\n",
                restored, leftovers);

    // One whole restore: the file in place, and what kills left gone.
    if (!isListed(drive.letter, text)) {
        ASSERT_TRUE(Quarvel::isolateFile(text, "", false));
    }
    ASSERT_TRUE(Quarvel::unisolateFile(text));
    EXPECT_TRUE(TempDrives::read(native) == quarantined);
    EXPECT_EQ(std::distance(fs::directory_iterator(native.parent_path()), {}), 1);
}
