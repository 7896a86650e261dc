// Several users of one drive, run as real other users (bare uids, no accounts): each store has one
// owner, what another user puts at the drive's store name stops nobody (each other user has a
// store of their own beside it), and what stands at a user's own name is refused by name, costs
// no file and shows nothing. Also what the commands say when the system, not the quarantine, refuses.
#include "CliTest.h"
#include "quarvel/Quarvel.h"
#include "support/StressRounds.h"
#include "support/TestSignatures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <random>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr uid_t kFirst = 65534;
constexpr uid_t kSecond = 65533;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        names.insert(item.path().filename().string());
    }
    return names;
}

class StoreOwners : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        if (::geteuid() != 0) {
            GTEST_SKIP() << "running commands as other users needs root";
        }
        // A drive every user may write, as /tmp: sticky, mode 1777.
        m_drive = folder("shared");
        std::filesystem::permissions(m_drive,
                                     std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    }
    std::filesystem::path store() const { return std::filesystem::path(m_drive) / ".KVXISOLateDrive"; }
    CliOptions as(std::optional<uid_t> user) const {
        CliOptions options = withEnv("QUARVEL_DRIVES=S=" + m_drive);
        options.user = user;
        return options;
    }
    // A file of the user's own in a folder of their own that nobody else may enter.
    std::string ownFile(uid_t user, const std::string& name, const std::string& content) {
        const std::string home = folder("shared/home-" + std::to_string(user));
        const std::string native = file("shared/home-" + std::to_string(user) + "/" + name, content);
        for (const std::string& item : {home, native}) {
            EXPECT_EQ(::chown(item.c_str(), user, user), 0);
        }
        ::chmod(home.c_str(), 0700);
        ::chmod(native.c_str(), 0644);
        return native;
    }

    std::string m_drive;
};

// Whatever another user puts at the drive's store name (its own store opened to everyone, a
// link to a folder of the victim's, a file, a pipe), the victim's files go into the victim's own
// store beside it, come back from it and are listed from it; what the other user put there stays
// exactly as it was, and the victim's store is closed to that user.
TEST_F(StoreOwners, WhatAnotherUserHasAtTheStoresNameStopsNobody) {
    const auto kept = ownFile(kSecond, "kept.txt", "kept\n");
    const std::filesystem::path victimFolder = std::filesystem::path(kept).parent_path();
    const std::filesystem::path own = std::filesystem::path(m_drive) / ".KVXISOLateDrive-65533";
    const std::vector<std::pair<const char*, std::function<void()>>> squats = {
        {"the other user's own store, opened to everyone",
         [&] {
             ASSERT_EQ(
                 runCli({"isolate", ownFile(kFirst, "mine.txt", "the squatter's\n")}, as(kFirst)).exitStatus,
                 0);
             ::chmod(store().c_str(), 0777);
         }},
        {"a link to the victim's folder",
         [&] {
             std::filesystem::create_directory_symlink(victimFolder, store());
             ASSERT_EQ(::lchown(store().c_str(), kFirst, kFirst), 0);
         }},
        {"a file",
         [&] {
             ASSERT_EQ(::chown(file("shared/.KVXISOLateDrive", "in the way").c_str(), kFirst, kFirst), 0);
         }},
        {"a pipe",
         [&] {
             ASSERT_EQ(::mkfifo(store().c_str(), 0666), 0);
             ASSERT_EQ(::lchown(store().c_str(), kFirst, kFirst), 0);
         }},
    };
    for (const auto& [what, squat] : squats) {
        SCOPED_TRACE(what);
        std::filesystem::remove_all(own);
        std::filesystem::remove_all(store());
        squat();
        const auto before = std::filesystem::symlink_status(store());
        const auto names = std::filesystem::is_directory(std::filesystem::symlink_status(store()))
                               ? namesIn(store())
                               : std::set<std::string>{};
        const auto secret = ownFile(kSecond, "private.txt", "the victim's secret\n");
        const auto victimBefore = namesIn(victimFolder);
        const auto isolated = runCli({"isolate", "--delete", secret}, as(kSecond));
        ASSERT_EQ(isolated.exitStatus, 0) << isolated.err;
        EXPECT_FALSE(std::filesystem::exists(secret));
        struct stat status {};
        ASSERT_EQ(::lstat(own.c_str(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        EXPECT_EQ(status.st_uid, kSecond);
        EXPECT_EQ(status.st_mode & 07777, 0700u);

        const auto listed = runCli({"list"}, as(kSecond));
        EXPECT_EQ(listed.exitStatus, 0) << listed.err;
        EXPECT_THAT(listed.out, HasSubstr("home-65533/private.txt"));
        EXPECT_THAT(listed.err, Not(HasSubstr(".KVXISOLateDrive"))) << "nothing of the other user's store";
        const auto named = runCli({"list", "S"}, as(kSecond));
        EXPECT_EQ(named.exitStatus, 0) << named.err;
        EXPECT_THAT(named.err, HasSubstr("it is left alone, and your quarantine of this drive is "
                                         "S:\\.KVXISOLateDrive-65533"));
        const auto json = runCli({"list", "--json", "S"}, as(kSecond));
        EXPECT_THAT(json.out, Not(HasSubstr("\"error\"")));

        const auto restored = runCli({"restore", "S:\\home-65533\\private.txt"}, as(kSecond));
        ASSERT_EQ(restored.exitStatus, 0) << restored.err;
        EXPECT_EQ(readFile(secret), "the victim's secret\n");

        EXPECT_EQ(std::filesystem::symlink_status(store()).type(), before.type());
        EXPECT_EQ(std::filesystem::symlink_status(store()).permissions(), before.permissions());
        if (before.type() == std::filesystem::file_type::directory) {
            EXPECT_EQ(namesIn(store()), names);
        }
        EXPECT_EQ(namesIn(victimFolder), victimBefore);
        EXPECT_EQ(readFile(kept), "kept\n");
        EXPECT_THAT(runCli({"list", "S"}, as(kFirst)).out, Not(HasSubstr("private.txt")));
    }
}

// At the user's own name, anything but the user's own real folder is refused by name, as at the
// drive's store name before, and the file stays.
TEST_F(StoreOwners, AnotherUsersFolderAtTheUsersOwnNameIsRefusedByName) {
    ASSERT_EQ(runCli({"isolate", ownFile(kFirst, "mine.txt", "the squatter's\n")}, as(kFirst)).exitStatus, 0);
    const std::filesystem::path own = std::filesystem::path(m_drive) / ".KVXISOLateDrive-65533";
    std::filesystem::create_directory(own);
    ASSERT_EQ(::chown(own.c_str(), kFirst, kFirst), 0);
    ::chmod(own.c_str(), 0777);
    const auto victim = ownFile(kSecond, "private.txt", "the victim's secret\n");
    const auto run = runCli({"isolate", "--delete", victim}, as(kSecond));
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(run.err,
                HasSubstr("the quarantine folder S:\\.KVXISOLateDrive-65533 (" + own.string() + ")"));
    EXPECT_THAT(run.err, HasSubstr("(uid 65534), not to you (uid 65533)"));
    EXPECT_EQ(readFile(victim), "the victim's secret\n");
    EXPECT_TRUE(std::filesystem::is_empty(own));
    EXPECT_THAT(runCli({"list", "S"}, as(kSecond)).err,
                HasSubstr("drive S: not listed: the quarantine folder"));
}

// Root's scan moving the detections of a drive whose store another user made first: every
// detection goes into root's own store, which the other user cannot read; a second user isolates
// and restores beside them; the other user's store is untouched; and a user's plain listing
// says nothing of root's store.
TEST_F(StoreOwners, RootsScanOfADriveAnotherUserSquattedMovesEveryDetection) {
    const auto squatter = ownFile(kFirst, "mine.txt", "the squatter's\n");
    ASSERT_EQ(runCli({"isolate", squatter}, as(kFirst)).exitStatus, 0);
    ::chmod(store().c_str(), 0777);
    const auto before = namesIn(store());
    const std::string index = readFile(store() / "KVXISOLateFiles.desc");
    const std::string scanned = folder("shared/detections");
    for (int i = 0; i < 150; ++i) {
        file("shared/detections/d" + std::to_string(i),
             std::string(kMarkerText) + " " + std::to_string(i) + "\n");
    }
    const auto scan = runCli({"scan", "--move", scanned}, as(std::nullopt));
    EXPECT_EQ(scan.exitStatus, 1) << scan.err;
    EXPECT_THAT(scan.out + scan.err, Not(HasSubstr("not moved: 1")));
    const std::filesystem::path rootStore = std::filesystem::path(m_drive) / ".KVXISOLateDrive-0";
    // Nothing of root's store can the other user open, as a real process of that uid.
    const std::string reach = "setpriv --reuid=65534 --regid=65534 --clear-groups sh -c 'ls \"" +
                              rootStore.string() + "\" || cat \"" + rootStore.string() +
                              "\"/*' >/dev/null 2>&1";
    EXPECT_NE(std::system(reach.c_str()), 0);
    std::size_t copies = 0;
    for (const auto& item : std::filesystem::directory_iterator(rootStore)) {
        copies += item.path().extension() == ".isofile" ? 1 : 0;
    }
    EXPECT_EQ(copies, 150u);
    EXPECT_TRUE(std::filesystem::is_empty(scanned));
    struct stat status {};
    ASSERT_EQ(::stat(rootStore.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 0u);
    EXPECT_EQ(status.st_mode & 077, 0u) << "closed to every other user";
    // The other user's own view of the drive: its own file alone, root's not even refused.
    const auto theirs = runCli({"list", "--json"}, as(kFirst));
    EXPECT_EQ(theirs.exitStatus, 0) << theirs.err;
    EXPECT_THAT(theirs.out, HasSubstr("mine.txt"));
    EXPECT_THAT(theirs.out, Not(HasSubstr("detections")));
    EXPECT_THAT(theirs.out, Not(HasSubstr("\"error\"")));

    const auto second = ownFile(kSecond, "second.txt", "the second user's\n");
    ASSERT_EQ(runCli({"isolate", "--delete", second}, as(kSecond)).exitStatus, 0);
    const auto plain = runCli({"list"}, as(kSecond));
    EXPECT_EQ(plain.exitStatus, 0) << plain.err;
    EXPECT_THAT(plain.out, HasSubstr("second.txt"));
    EXPECT_EQ(plain.err, "") << "nothing about root's store or the other user's";
    ASSERT_EQ(runCli({"restore", "S:\\home-65533\\second.txt"}, as(kSecond)).exitStatus, 0);
    EXPECT_EQ(readFile(second), "the second user's\n");

    const auto rootList = runCli({"list", "--json", "S"}, as(std::nullopt));
    EXPECT_EQ(std::count(rootList.out.begin(), rootList.out.end(), '\n'), 150) << rootList.out.substr(0, 400);
    ASSERT_EQ(runCli({"restore", "S:\\detections\\d7"}, as(std::nullopt)).exitStatus, 0);
    EXPECT_TRUE(std::filesystem::exists(scanned + "/d7"));
    ASSERT_EQ(runCli({"purge", "S:\\detections\\d8"}, as(std::nullopt)).exitStatus, 0);

    EXPECT_EQ(namesIn(store()), before);
    EXPECT_EQ(readFile(store() / "KVXISOLateFiles.desc"), index);
}

// A squatter races to make the drive's store name while the victim's first isolate runs: every
// isolate lands in a store of the victim's own, or is refused with the file kept, and nothing of
// the victim's is in the squatter's folder.
TEST_F(StoreOwners, ASquatterRacingTheFirstIsolateGetsNothing) {
    const std::filesystem::path own = std::filesystem::path(m_drive) / ".KVXISOLateDrive-65533";
    int landed = 0;
    int refused = 0;
    int besideTheSquatter = 0; // landed in the user's own store, the squatter having the name
    const int rounds = stressRounds(20);
    std::mt19937 random(29);
    for (int round = 0; round < rounds; ++round) {
        std::filesystem::remove_all(store());
        std::filesystem::remove_all(own);
        const auto victim =
            ownFile(kSecond, "r" + std::to_string(round), "round " + std::to_string(round) + "\n");
        // Anywhere in the isolate's run: its start, its store, its copy.
        char delay[16];
        std::snprintf(delay, sizeof delay, "0.%03u", static_cast<unsigned>(random() % 200));
        const std::string squat = std::string("sleep ") + delay +
                                  "; setpriv --reuid=65534 --regid=65534 --clear-groups mkdir -m700 '" +
                                  store().string() + "' 2>/dev/null";
        CliProcess isolating({"isolate", "--delete", victim}, as(kSecond));
        static_cast<void>(std::system(squat.c_str()));
        const auto run = isolating.finish();
        struct stat status {};
        ASSERT_EQ(::lstat(store().c_str(), &status), 0);
        if (status.st_uid == kFirst) {
            EXPECT_TRUE(std::filesystem::is_empty(store())) << "round " << round;
        }
        if (run.exitStatus == 0) {
            ++landed;
            EXPECT_FALSE(std::filesystem::exists(victim));
            const auto inOwn = std::filesystem::is_directory(own) && !std::filesystem::is_empty(own);
            const auto inDrive = status.st_uid == kSecond && !std::filesystem::is_empty(store());
            EXPECT_TRUE(inOwn != inDrive) << "round " << round;
            besideTheSquatter += inOwn ? 1 : 0;
            EXPECT_THAT(runCli({"list", "--json", "S"}, as(kSecond)).out,
                        HasSubstr("r" + std::to_string(round)));
        } else {
            ++refused;
            EXPECT_EQ(readFile(victim), "round " + std::to_string(round) + "\n") << run.err;
        }
    }
    EXPECT_EQ(landed + refused, rounds);
    RecordProperty("landed", landed);
    RecordProperty("refused", refused);
    std::printf("racing squatter: %d rounds, %d landed (%d beside the squatter's), %d refused\n", rounds,
                landed, besideTheSquatter, refused);
}

// Root isolates a path through another user's link: refused, the link named, nothing deleted.
TEST_F(StoreOwners, AnIsolateThroughAnotherUsersLinkNamesTheLink) {
    const std::string secret = file("root-only/x", "root's own\n");
    ::chmod(path("root-only").c_str(), 0700);
    folder("shared/m");
    std::filesystem::create_directory_symlink(path("root-only"), path("shared/m/dir"));
    ASSERT_EQ(::lchown(path("shared/m/dir").c_str(), kFirst, kFirst), 0);
    const auto run = runCli({"isolate", "--delete", "S:\\m\\dir\\x"}, as(std::nullopt));
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(run.err,
                HasSubstr("the link " + path("shared/m/dir") + " on the way belongs to another user"));
    EXPECT_EQ(readFile(secret), "root's own\n");
}

// A restore over a file of another user in a sticky folder is refused by the system, and said so.
TEST_F(StoreOwners, ARestoreTheStickyBitRefusesSaysSo) {
    const std::string native = file("shared/f.txt", "first user's\n");
    ASSERT_EQ(::chown(native.c_str(), kFirst, kFirst), 0);
    ASSERT_EQ(runCli({"isolate", "--delete", native}, as(kFirst)).exitStatus, 0);
    file("shared/f.txt", "second user's\n");
    ASSERT_EQ(::chown(native.c_str(), kSecond, kSecond), 0);

    const auto run = runCli({"restore", "--force", native}, as(kFirst));
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(run.err,
                HasSubstr("belongs to another user, and its folder lets only a file's owner replace it"));
    EXPECT_THAT(run.err, Not(HasSubstr("inside a quarantine folder")));
    EXPECT_EQ(readFile(native), "second user's\n");
    EXPECT_THAT(runCli({"list", "S"}, as(kFirst)).out, HasSubstr(native)) << "still quarantined";
}

// A store its owner made read-only: the file comes back, and the record that stays is reported.
TEST_F(StoreOwners, ARestoreWhoseRecordStaysSaysSoAndFails) {
    const auto native = ownFile(kFirst, "f.txt", "quarantined\n");
    ASSERT_EQ(runCli({"isolate", "--delete", native}, as(kFirst)).exitStatus, 0);
    ASSERT_EQ(::chmod(store().c_str(), 0500), 0);
    const auto run = runCli({"restore", native}, as(kFirst));
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(run.out,
                HasSubstr(": restored; the quarantine record could not be removed: permission denied"));
    EXPECT_EQ(readFile(native), "quarantined\n");
}

// With the drive's store another user's, a message about the store names the user's own one.
TEST_F(StoreOwners, AStoreThatCannotBeWrittenIsTheUsersOwnByName) {
    ASSERT_EQ(runCli({"isolate", ownFile(kFirst, "a.txt", "first\n")}, as(kFirst)).exitStatus, 0);
    const auto native = ownFile(kSecond, "b.txt", "second\n");
    ASSERT_EQ(runCli({"isolate", native}, as(kSecond)).exitStatus, 0);
    const std::filesystem::path own = std::filesystem::path(m_drive) / ".KVXISOLateDrive-65533";
    ASSERT_EQ(::chmod(own.c_str(), 0500), 0);
    const auto run = runCli({"isolate", ownFile(kSecond, "c.txt", "third\n")}, as(kSecond));
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(run.err,
                HasSubstr("the quarantine folder S:\\.KVXISOLateDrive-65533 (" + own.string() + ")"));
    EXPECT_THAT(run.err, Not(HasSubstr("S:\\.KVXISOLateDrive (")));
}

// One store, two processes: the command says it waits rather than hang silently.
TEST_F(StoreOwners, ACommandWaitingForTheStoreSaysSo) {
    const auto first = file("shared/a.txt", "a");
    ASSERT_EQ(runCli({"isolate", first}, as(std::nullopt)).exitStatus, 0);
    const int held = ::open(store().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0); // this process is the other one
    CliProcess waiting({"isolate", file("shared/b.txt", "b")}, as(std::nullopt));
    EXPECT_TRUE(
        waiting.waitForErr("waiting for another process that holds the quarantine S:\\.KVXISOLateDrive"));
    ::close(held);
    const auto run = waiting.finish();
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_THAT(run.out, HasSubstr("b.txt: copied to quarantine"));
}

TEST_F(StoreOwners, APathTooLongIsSaidSo) {
    std::string rest;
    while (rest.size() < 4200) {
        rest += std::string(200, 'd') + "/";
    }
    const auto run = runCli({"isolate", m_drive + "/" + rest + "f"}, as(std::nullopt));
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_THAT(run.err, HasSubstr(": path too long"));
}

} // namespace
} // namespace quarvel::test
