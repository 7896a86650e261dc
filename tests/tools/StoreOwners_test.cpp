// Several users of one drive, run as real other users (bare uids, no accounts): each store has one
// owner, and what another user puts at its place is refused by name, costs no file and shows
// nothing. Also what the commands say when the system, not the quarantine, refuses.
#include "CliTest.h"
#include "quarvel/Quarvel.h"

#include <fcntl.h>
#include <fstream>
#include <gmock/gmock.h>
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

// The other user makes the store first: the victim's file is not copied into it, the victim is
// told whose it is and what to do, and the other user's store stays as it was.
TEST_F(StoreOwners, AStoreAnotherUserMadeFirstIsRefusedByName) {
    const auto squatter = ownFile(kFirst, "mine.txt", "the squatter's\n");
    ASSERT_EQ(runCli({"isolate", squatter}, as(kFirst)).exitStatus, 0);
    ::chmod(store().c_str(), 0777); // and opens it to everyone
    const auto before = namesIn(store());

    const auto victim = ownFile(kSecond, "private.txt", "the victim's secret\n");
    for (const auto& args : {std::vector<std::string>{"isolate", victim},
                             std::vector<std::string>{"isolate", "--delete", victim}}) {
        const auto run = runCli(args, as(kSecond));
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_THAT(run.err,
                    HasSubstr("the quarantine folder S:\\.KVXISOLateDrive (" + store().string() + ")"));
        EXPECT_THAT(run.err, HasSubstr("(uid 65534), not to you (uid 65533)"));
        EXPECT_THAT(run.err, HasSubstr("QUARVEL_DRIVES=\"S="));
    }
    EXPECT_EQ(readFile(victim), "the victim's secret\n");
    EXPECT_EQ(namesIn(store()), before);

    const auto listed = runCli({"list", "S"}, as(kSecond));
    EXPECT_THAT(listed.err, HasSubstr("drive S: not listed: the quarantine folder"));
    const auto restore = runCli({"restore", "S:\\home-65534\\mine.txt"}, as(kSecond));
    EXPECT_EQ(restore.exitStatus, 2);
    EXPECT_THAT(restore.err, HasSubstr("(uid 65534), not to you (uid 65533)"));
    EXPECT_EQ(namesIn(store()), before);
    EXPECT_EQ(runCli({"list", "S"}, as(kFirst)).exitStatus, 0) << "the owner still uses it";
}

// The store is the other user's link to a folder of the victim's: the victim's listing deleted
// every file there but the index; now it touches nothing.
TEST_F(StoreOwners, AStoreThatIsAnotherUsersLinkCostsTheVictimNothing) {
    const auto kept = ownFile(kSecond, "kept.txt", "kept\n");
    const std::filesystem::path victimFolder = std::filesystem::path(kept).parent_path();
    const auto before = namesIn(victimFolder);
    // Made by the other user itself.
    const auto made =
        runCli({"isolate", ownFile(kFirst, "x", "x")}, as(kFirst)); // any command: the user's own uid runs
    ASSERT_EQ(made.exitStatus, 0) << made.err;
    std::filesystem::remove_all(store());
    std::filesystem::create_directory_symlink(victimFolder, store());
    ASSERT_EQ(::lchown(store().c_str(), kFirst, kFirst), 0);

    const auto listed = runCli({"list", "S"}, as(kSecond));
    EXPECT_THAT(listed.err, HasSubstr("is a link (to " + victimFolder.string() + ") made by "));
    const auto isolated = runCli({"isolate", ownFile(kSecond, "y", "y")}, as(kSecond));
    EXPECT_EQ(isolated.exitStatus, 2);
    EXPECT_THAT(isolated.err, HasSubstr("is a link"));
    auto after = namesIn(victimFolder);
    after.erase("y");
    EXPECT_EQ(after, before);
    EXPECT_EQ(readFile(kept), "kept\n");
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
