// A drive that other users can write: what they put at the store's place or on the way to a path
// costs the running user no file and shows them nothing. Cases that give things to another user
// need root; the racing one runs a real second process as another user.
#include "ResultCodes.h"
#include "quarantine/Quarantine.h"
#include "quarantine/QuarantineIndexes.h"
#include "quarantine/QuarantineStore.h"
#include "quarantine/ScrambleCopy.h"
#include "support/StressRounds.h"
#include "support/TempDrives.h"
#include "util/Md5Text.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <set>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using quarvel::platform::DriveText;

using namespace quarvel::quarantine;
using quarvel::util::md5Text;
namespace fs = std::filesystem;

namespace {

constexpr uid_t kOther = 65534;

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) {
        names.insert(item.path().filename().string());
    }
    return names;
}

class QuarantineTrust : public ::testing::Test {
protected:
    void SetUp() override {
        c = drives.add();
        drive = std::string(1, c);
        fs::permissions(drives.root(), fs::perms::all | fs::perms::sticky_bit);
        fs::permissions(drives.folder(c), fs::perms::all | fs::perms::sticky_bit); // a shared drive
    }
    std::string text(const std::string& rest) const { return TempDrives::text(c, rest); }
    fs::path native(const std::string& rest) const { return drives.folder(c) / rest; }
    fs::path store() const { return native(".KVXISOLateDrive"); }
    static bool root() { return ::geteuid() == 0; }

    TempDrives drives;
    char c = 0;
    std::string drive;
};

#define REQUIRE_ROOT()                                                                                       \
    do {                                                                                                     \
        if (!root()) {                                                                                       \
            GTEST_SKIP() << "giving files to another user needs root";                                       \
        }                                                                                                    \
    } while (false)

} // namespace

// The store is another user's link to a folder of the victim's: listing it deleted every file
// there; now nothing of it is read, written or deleted, and the user's own store takes the file.
TEST_F(QuarantineTrust, AStoreThatIsALinkIsNeverFollowed) {
    const fs::path victim = drives.root() / "victim";
    TempDrives::write(victim / "notes.txt", "the victim's notes");
    TempDrives::write(victim / "0123456789abcdef.isofile", "looks stored");
    TempDrives::write(victim / "KVXISOLateFiles.desc", "not an index");
    const auto before = namesIn(victim);
    fs::create_directory_symlink(victim, store());
    if (root()) {
        ASSERT_EQ(::lchown(store().c_str(), kOther, kOther), 0);
    }
    forgetIndexes();

    const auto listed = getIsolateFiles(drive);
    EXPECT_TRUE(listed.files.empty());
    EXPECT_EQ(listed.incomplete, 0) << "another user's link at the store's name is no failure";
    TempDrives::write(native("f.txt"), "to quarantine");
    ASSERT_TRUE(isolateFile(DriveText(text("f.txt")), "", true));
    EXPECT_FALSE(fs::exists(native("f.txt")));
    EXPECT_EQ(getIsolateFiles(drive).files.size(), 1u);
    EXPECT_EQ(codeOf(unisolateFile(DriveText(text("notes.txt")))), ENOENT);
    ASSERT_TRUE(unisolateFile(DriveText(text("f.txt"))));
    EXPECT_EQ(TempDrives::read(native("f.txt")), "to quarantine");
    EXPECT_EQ(namesIn(victim), before);
    EXPECT_EQ(TempDrives::read(victim / "notes.txt"), "the victim's notes");
    EXPECT_TRUE(fs::is_symlink(store()));
}

// Another user made the store first (mode 0777) and planted a copy with its record for a file of
// the victim's: nothing of the victim's goes into it (the victim's own store takes it), and
// nothing of it comes out.
TEST_F(QuarantineTrust, AStoreAnotherUserMadeOrPlantedIsRefused) {
    REQUIRE_ROOT();
    fs::create_directory(store());
    const std::string planted = text("home\\.profile");
    TempDrives::write(native("planted-source"), "the other user's bytes\n");
    ASSERT_TRUE(scrambleCopy(native("planted-source").string(),
                             (store() / (md5Text(planted) + ".isofile")).string(), kScrambleKey));
    MarnIsolateList plantedIndex;
    plantedIndex.put(md5Text(planted), MarnIsolateModel{false, planted, "planted"});
    ASSERT_TRUE(plantedIndex.save((store() / "KVXISOLateFiles.desc").string()));
    for (const auto& item : fs::recursive_directory_iterator(store())) {
        ASSERT_EQ(::chown(item.path().c_str(), kOther, kOther), 0);
    }
    ASSERT_EQ(::chown(store().c_str(), kOther, kOther), 0);
    fs::permissions(store(), fs::perms::all);
    const auto before = namesIn(store());
    const std::string index = TempDrives::read(store() / "KVXISOLateFiles.desc");
    TempDrives::write(native("home/.profile"), "the victim's profile\n");
    fs::permissions(native("home"), fs::perms::owner_all);
    forgetIndexes();

    TempDrives::write(native("home/private.txt"), "private");
    ASSERT_TRUE(isolateFile(DriveText(text("home\\private.txt")), "", false));
    EXPECT_EQ(codeOf(unisolateFile(DriveText(planted))), ENOENT);
    const auto listed = getIsolateFiles(drive).files;
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path, text("home\\private.txt"));
    const fs::path own = native(ownStoreNames().back());
    EXPECT_EQ(fs::status(own).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(own).type(), fs::file_type::directory);

    EXPECT_EQ(TempDrives::read(native("home/private.txt")), "private");
    EXPECT_EQ(TempDrives::read(native("home/.profile")), "the victim's profile\n");
    EXPECT_EQ(namesIn(store()), before);
    EXPECT_EQ(TempDrives::read(store() / "KVXISOLateFiles.desc"), index);
    EXPECT_EQ(fs::status(store()).permissions(), fs::perms::all) << "another user's folder stays as it is";
}

// "..<NUL>" passes every text check as a name, and the system reads it as "..".
TEST_F(QuarantineTrust, NoPathHoldingNulReachesTheSystem) {
    const std::string escaping = text(std::string("..\0\\escaped\\a.txt", 17));
    ASSERT_TRUE(openStore(drive, StoreUse::create));
    TempDrives::write(native("source"), "stored bytes");
    ASSERT_TRUE(scrambleCopy(native("source").string(), (store() / (md5Text(escaping) + ".isofile")).string(),
                             kScrambleKey));
    EXPECT_EQ(codeOf(unisolateFile(DriveText(escaping))), EINVAL);
    EXPECT_FALSE(fs::exists(drives.root() / "escaped"));
    EXPECT_FALSE(fs::exists(native("escaped")));

    TempDrives::write(native("a.txt"), "a");
    for (const std::string& path :
         {text(std::string("a.txt\0.exe", 10)), std::string("/\0", 2) + native("a.txt").string()}) {
        EXPECT_EQ(codeOf(isolateFile(DriveText(path), "", true)), EINVAL);
    }
    EXPECT_EQ(TempDrives::read(native("a.txt")), "a");
    EXPECT_TRUE(getIsolateFiles(drive + std::string("\0", 1)).files.empty());
    EXPECT_EQ(codeOf(quarvel::platform::toNativePath(std::string("C:\\a\0b", 6))), EINVAL);
}

// Isolate reaches its source as restore reaches its target.
TEST_F(QuarantineTrust, IsolateFollowsNoOtherUsersLinkAndDeletesNoLink) {
    REQUIRE_ROOT();
    // A folder only root can read, reached through another user's link.
    TempDrives::write(drives.root() / "secret/x", "root's own");
    fs::permissions(drives.root() / "secret", fs::perms::owner_all);
    fs::create_directories(native("m"));
    fs::create_directory_symlink(drives.root() / "secret", native("m/dir"));
    ASSERT_EQ(::lchown(native("m/dir").c_str(), kOther, kOther), 0);
    EXPECT_EQ(codeOf(isolateFile(DriveText(text("m\\dir\\x")), "", true)), ELOOP);
    EXPECT_EQ(TempDrives::read(drives.root() / "secret/x"), "root's own");
    EXPECT_FALSE(fs::exists(store())) << "nothing was stored";

    // The same as the last part: refused too.
    fs::create_symlink(drives.root() / "secret/x", native("m/x-link"));
    ASSERT_EQ(::lchown(native("m/x-link").c_str(), kOther, kOther), 0);
    EXPECT_EQ(codeOf(isolateFile(DriveText(text("m\\x-link")), "", true)), ELOOP);

    // Root's own link as the last part is read through; the path is recorded as given, and
    // neither the link nor the file it leads to is deleted.
    ASSERT_EQ(::lchown(native("m/x-link").c_str(), 0, 0), 0);
    const auto through = isolateFile(DriveText(text("m\\x-link")), "through", true);
    ASSERT_TRUE(through);
    EXPECT_EQ(through->sourceKept, ELOOP);
    EXPECT_TRUE(fs::is_symlink(native("m/x-link")));
    EXPECT_EQ(TempDrives::read(drives.root() / "secret/x"), "root's own");
    const auto listed = getIsolateFiles(drive).files;
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path, text("m\\x-link"));
    EXPECT_EQ(listed[0].fileSize, 10);
}

// Another user swaps a folder on the way for a link to a folder only root can read, as fast as it
// can, while root isolates with delete: root's own file is never deleted nor copied.
TEST_F(QuarantineTrust, ALinkSwappedInDuringIsolatesCostsRootNoFile) {
    REQUIRE_ROOT();
    const std::string rootsContent = "root's own file, never to be copied or deleted\n";
    TempDrives::write(drives.root() / "secret/x", rootsContent);
    fs::permissions(drives.root() / "secret", fs::perms::owner_all);
    const fs::path m = native("m");
    fs::create_directories(m / "dir");
    fs::create_directory_symlink(drives.root() / "secret", m / "other");
    for (const fs::path& item : {m, m / "dir", m / "other"}) {
        ASSERT_EQ(::lchown(item.c_str(), kOther, kOther), 0);
    }

    const pid_t swapper = ::fork();
    ASSERT_GE(swapper, 0);
    if (swapper == 0) {
        // The other user: puts the link and the real folder in each other's place, and keeps a
        // file of its own in the real folder.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kOther, kOther, kOther) != 0 ||
            ::setresuid(kOther, kOther, kOther) != 0) {
            ::_exit(2);
        }
        const int folder = ::open(m.c_str(), O_RDONLY | O_DIRECTORY);
        const int real = ::open((m / "dir").c_str(), O_RDONLY | O_DIRECTORY);
        if (folder < 0 || real < 0) {
            ::_exit(3);
        }
        for (;;) {
            const int x = ::openat(real, "x", O_WRONLY | O_CREAT | O_EXCL, 0644);
            if (x >= 0) {
                static_cast<void>(::write(x, "the other user's\n", 17));
                ::close(x);
            }
            ::renameat2(folder, "dir", folder, "other", RENAME_EXCHANGE);
        }
    }

    const int rounds = quarvel::test::stressRounds(300);
    int isolated = 0;
    int refused = 0;
    int rootsDeleted = 0;
    int rootsCopied = 0;
    const std::string path = text("m\\dir\\x");
    const fs::path stored = store() / (md5Text(path) + ".isofile");
    const fs::path back = drives.root() / "back";
    for (int round = 0; round < rounds; ++round) {
        if (isolateFile(DriveText(path), "", true)) {
            ++isolated;
            ASSERT_TRUE(scrambleCopy(stored.string(), back.string(), kScrambleKey));
            rootsCopied += TempDrives::read(back) == rootsContent ? 1 : 0;
        } else {
            ++refused;
        }
        if (TempDrives::read(drives.root() / "secret/x") != rootsContent) {
            ++rootsDeleted;
            TempDrives::write(drives.root() / "secret/x", rootsContent);
        }
    }
    ::kill(swapper, SIGKILL);
    int status = 0;
    ::waitpid(swapper, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the swapping process ended by itself: " << status;
    std::printf("[ swapping ] %d rounds: %d isolated the other user's file, %d refused; root's file deleted "
                "%d times, copied %d times\n",
                rounds, isolated, refused, rootsDeleted, rootsCopied);
    EXPECT_EQ(rootsDeleted, 0);
    EXPECT_EQ(rootsCopied, 0);
    EXPECT_GT(isolated + refused, 0);
}
