// quarvel restore --force killed at random moments on a drive whose file system has no unnamed
// files (a folder mounted through FUSE with bindfs): the restore writes its plaintext under a
// temporary name there, and whatever one other command does next on the drive's quarantine
// (list, isolate, purge, restore of a file elsewhere), and a listing after it, leave no such
// temporary anywhere. Runs in the private mount namespace of the end-to-end runner.
#include "CliTest.h"
#include "support/StressRounds.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <random>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

class RestoreKills : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        const fs::path under = folder("under");
        m_drive = folder("fuse");
        const std::string command = "bindfs '" + under.string() + "' '" + m_drive.string() + "' 2>/dev/null";
        m_mounted = std::system(command.c_str()) == 0;
        if (!m_mounted) {
            GTEST_SKIP() << "no FUSE mount here (bindfs, /dev/fuse, a private mount namespace as root)";
        }
        const int fd = ::open(m_drive.c_str(), O_TMPFILE | O_WRONLY, 0600);
        if (fd >= 0) {
            ::close(fd);
            GTEST_SKIP() << "this FUSE mount has unnamed files";
        }
    }
    void TearDown() override {
        if (m_mounted) {
            ::umount2(m_drive.c_str(), MNT_DETACH);
        }
    }
    CliOptions onDriveF() const { return withEnv("QUARVEL_DRIVES=F=" + m_drive.string()); }
    CliResult quarvel(std::vector<std::string> args) const { return runCli(std::move(args), onDriveF()); }
    fs::path drivePath(const std::string& relative) const { return m_drive / relative; }

    // Temporaries of restores anywhere on the drive, the store included.
    std::vector<std::string> temporaries() const {
        std::vector<std::string> found;
        for (const auto& item : fs::recursive_directory_iterator(m_drive)) {
            if (item.path().filename().string().starts_with(".~quarvel-")) {
                found.push_back(item.path().string());
            }
        }
        return found;
    }

private:
    fs::path m_drive;
    bool m_mounted = false;
};

void writeFile(const fs::path& path, const std::string& bytes) {
    TempDir::writeFile(path, bytes);
}

TEST_F(RestoreKills, AnyOtherCommandRemovesWhatAKilledRestoreLeft) {
    std::string quarantined = "quarantined\n";
    quarantined.resize(4 << 20, 'q');
    const fs::path target = drivePath("a/f");
    const std::string other = drivePath("b/g").string();
    writeFile(target, quarantined);
    writeFile(other, "another file\n");
    ASSERT_EQ(quarvel({"isolate", target.string()}).exitStatus, 0);

    // How long a whole command takes here, so that kills land anywhere in one.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(quarvel({"restore", "--force", target.string()}).exitStatus, 0);
    const auto whole =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

    const std::vector<std::vector<std::string>> next = {
        {"list", "F"},
        {"isolate", "--force", other},
        {"purge", "--older-than", "100000", "F"},
        {"restore", "--force", other}, // into another folder than the killed restore's
    };
    std::mt19937 random(24680);
    int rounds = 0;
    int leftBehind = 0;
    int leftAfter = 0;
    for (int round = 0, n = stressRounds(40); round < n; ++round, ++rounds) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (quarvel({"list", "--json", "F"}).out.find("a\\\\f") == std::string::npos) {
            ASSERT_EQ(quarvel({"isolate", target.string()}).exitStatus, 0);
        }
        writeFile(target, "the file written since\n");
        {
            CliProcess restore({"restore", "--force", target.string()}, onDriveF());
            std::this_thread::sleep_for(std::chrono::microseconds(random() % (whole.count() * 11 / 10 + 1)));
            restore.signal(SIGKILL);
            restore.finish();
        }
        for (const auto& name : temporaries()) {
            if (name.find("/.KVXISOLateDrive/") != std::string::npos) {
                continue; // the store's own (an index, a record being written): its owner's alone
            }
            struct stat status {};
            ASSERT_EQ(::lstat(name.c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, 0u) << name << ": a temporary left readable";
            ++leftBehind;
        }
        const auto& command = next[random() % next.size()];
        if (command[0] == "restore" && quarvel({"isolate", "--force", other}).exitStatus != 0) {
            ADD_FAILURE() << "could not quarantine " << other;
        }
        EXPECT_NE(quarvel(command).exitStatus, -1) << command[0];
        // Counted, not asserted: FUSE may finish a killed writer's last request (the creation of
        // a temporary) after the writer is gone, and then the next operation still finds it.
        leftAfter += static_cast<int>(temporaries().size());
        EXPECT_EQ(quarvel({"list", "F"}).exitStatus, 0);
        EXPECT_THAT(temporaries(), ::testing::IsEmpty()) << "after " << command[0] << " and a listing";
        const bool stands = fs::exists(target);
        const std::string now = stands ? TempDir::read(target) : "";
        EXPECT_TRUE(!stands || now == "the file written since\n" || now == quarantined);
    }
    std::printf("[ killed restore --force without unnamed files ] %d rounds, %d temporaries left by kills, "
                "%d left after the next command, 0 after a listing too\n",
                rounds, leftBehind, leftAfter);
}

} // namespace
} // namespace quarvel::test
