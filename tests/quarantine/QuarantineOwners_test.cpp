// The cases that give files away to other users, pipes and exact times through POSIX calls.
#include "platform/LastError.h"
#include "quarantine/Quarantine.h"
#include "quarantine/QuarantineFixture.h"
#include "quarantine/QuarantineStore.h"
#include "support/TempDrives.h"

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quarvel::quarantine;

// What a restored file had comes back with it, while the listing keeps the quarantine time; the
// store tells no other user what was quarantined.
TEST_F(QuarantineTest, RestoreKeepsTheModificationTimeAndAsRootTheOwnerAndTheStoreIsPrivate) {
    namespace fs = std::filesystem;
    const std::string path = text("dated.txt");
    TempDrives::write(native("dated.txt"), "from 2001");
    // The first element is the access time, left as it is, and the second the modification time.
    // Its odd nanoseconds reveal a restore that keeps whole seconds only.
    const timespec times[2] = {{0, UTIME_OMIT}, {978'307'200, 123'456'789}}; // 2001-01-01
    ASSERT_EQ(::utimensat(AT_FDCWD, native("dated.txt").c_str(), times, 0), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        // Giving a file away needs root, so the owner is changed and later checked only then; the
        // other checks run for every user.
        ASSERT_EQ(::chown(native("dated.txt").c_str(), 65534, 65534), 0);
    }
    ASSERT_TRUE(isolateFile(path, "", true));
    EXPECT_EQ(fs::status(store()).permissions(), fs::perms::owner_all);
    // Masks out the owner's bits, as the index needs no particular owner mode here, only that
    // group and others have none.
    EXPECT_EQ(fs::status(indexFile()).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    const auto listed = getIsolateFiles(drive);
    ASSERT_EQ(listed.size(), 1u);
    // The margin of 86,400,000 milliseconds is one day, so a time taken from the file, even
    // slightly rounded, cannot pass.
    EXPECT_GT(listed[0].isolateTime, 978'307'200'000 + 86'400'000) << "the quarantine time, not the file's";

    ASSERT_TRUE(unisolateFile(path));
    struct stat restored {};
    ASSERT_EQ(::stat(native("dated.txt").c_str(), &restored), 0);
    EXPECT_EQ(restored.st_mtim.tv_sec, 978'307'200);
    EXPECT_EQ(restored.st_mtim.tv_nsec, 123'456'789);
    if (root) {
        EXPECT_EQ(restored.st_uid, 65534u);
        EXPECT_EQ(restored.st_gid, 65534u);
    }
}

// What stands at the store's place and is not the user's own real folder is refused, and left
// exactly as it was.
TEST(QuarantineStore, AnythingButTheUsersOwnFolderIsRefusedAndLeftAlone) {
    namespace fs = std::filesystem;
    TempDrives drives;
    const fs::path elsewhere = drives.root() / "elsewhere";
    fs::create_directories(elsewhere);
    // Wide open permissions make a followed link visible: if the store's private mode were applied
    // through it, the check at the end would see them narrowed.
    fs::permissions(elsewhere, fs::perms::all);
    TempDrives::write(elsewhere / "victim.txt", "kept");
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        int error;
    };
    const std::vector<Case> cases = {
        {"a link to a folder", [&](const fs::path& p) { fs::create_directory_symlink(elsewhere, p); }, ELOOP},
        {"a dangling link", [&](const fs::path& p) { fs::create_symlink("nowhere", p); }, ELOOP},
        {"a file", [&](const fs::path& p) { TempDrives::write(p, "a file in the way"); }, ENOTDIR},
        {"a pipe", [&](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }, ENOTDIR},
        {"another user's folder",
         [&](const fs::path& p) {
             fs::create_directory(p);
             fs::permissions(p, fs::perms::all);
             ASSERT_EQ(::chown(p.c_str(), root ? 65534 : 0, root ? 65534 : 0), 0);
         },
         EACCES},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        if (std::string(item.what) == "another user's folder" && !root) {
            continue; // giving a folder away needs root
        }
        // A new drive for each case keeps one obstacle from standing in the way of the next.
        const char c = drives.add();
        const fs::path store = drives.folder(c) / ".KVXISOLateDrive";
        item.make(store);
        // Looks at the link itself and not at its target, which also works for the dangling link.
        const auto before = fs::symlink_status(store);
        // Asking to create must be refused just like asking for an existing store, so an obstacle
        // is never replaced by a new folder.
        for (const StoreUse use : {StoreUse::existing, StoreUse::create}) {
            const auto refused = openStore(std::string(1, c), use);
            EXPECT_FALSE(refused.folder);
            EXPECT_FALSE(refused.failure) << "a refusal is reported, not raised";
            EXPECT_EQ(quarvel::platform::lastError(), item.error);
        }
        EXPECT_EQ(fs::symlink_status(store).type(), before.type());
        EXPECT_EQ(fs::symlink_status(store).permissions(), before.permissions());
    }
    // The folder behind the link was reachable and writable, so its file and mode show that
    // nothing was done through the link.
    EXPECT_EQ(TempDrives::read(elsewhere / "victim.txt"), "kept");
    EXPECT_EQ(fs::status(elsewhere).permissions(), fs::perms::all);
}
