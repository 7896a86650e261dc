// The cases that give files away to other users, pipes and exact times through POSIX calls.
#include "quarantine/Quarantine.h"
#include "quarantine/QuarantineFixture.h"
#include "quarantine/QuarantineStore.h"
#include "support/TempDrives.h"

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using quarvel::platform::DriveText;

using namespace quarvel::quarantine;

// What a restored file had comes back with it, while the listing keeps the quarantine time; the
// store tells no other user what was quarantined.
TEST_F(QuarantineTest, RestoreKeepsTheModificationTimeAndAsRootTheOwnerAndTheStoreIsPrivate) {
    namespace fs = std::filesystem;
    const std::string path = text("dated.txt");
    TempDrives::write(native("dated.txt"), "from 2001");
    const timespec times[2] = {{0, UTIME_OMIT}, {978'307'200, 123'456'789}}; // 2001-01-01
    ASSERT_EQ(::utimensat(AT_FDCWD, native("dated.txt").c_str(), times, 0), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(native("dated.txt").c_str(), 65534, 65534), 0);
    }
    ASSERT_TRUE(isolateFile(DriveText(path), "", true));
    EXPECT_EQ(fs::status(store()).permissions(), fs::perms::owner_all);
    EXPECT_EQ(fs::status(indexFile()).permissions() & (fs::perms::group_all | fs::perms::others_all),
              fs::perms::none);
    const auto listed = getIsolateFiles(drive).files;
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_GT(listed[0].isolateTime, 978'307'200'000 + 86'400'000) << "the quarantine time, not the file's";

    ASSERT_TRUE(unisolateFile(DriveText(path)));
    struct stat restored {};
    ASSERT_EQ(::stat(native("dated.txt").c_str(), &restored), 0);
    EXPECT_EQ(restored.st_mtim.tv_sec, 978'307'200);
    EXPECT_EQ(restored.st_mtim.tv_nsec, 123'456'789);
    if (root) {
        EXPECT_EQ(restored.st_uid, 65534u);
        EXPECT_EQ(restored.st_gid, 65534u);
    }
}

// What stands at the drive's store name and is not the user's own real folder is left exactly as
// it was, and the user's own store beside it takes the user's files; at the user's own name it is
// refused, and left alone just the same.
TEST(QuarantineStore, AnythingButTheUsersOwnFolderIsRefusedAndLeftAlone) {
    namespace fs = std::filesystem;
    TempDrives drives;
    const fs::path elsewhere = drives.root() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::permissions(elsewhere, fs::perms::all);
    TempDrives::write(elsewhere / "victim.txt", "kept");
    const bool root = ::geteuid() == 0;
    const std::string own = ".KVXISOLateDrive-" + std::to_string(::geteuid());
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
        if (std::string(item.what) == "another user's folder" && !root) {
            continue; // giving a folder away needs root
        }
        for (const std::string& name : {std::string(".KVXISOLateDrive"), own}) {
            SCOPED_TRACE(std::string(item.what) + " at " + name);
            const char c = drives.add();
            const fs::path store = drives.folder(c) / name;
            item.make(store);
            const auto before = fs::symlink_status(store);
            const bool atDriveName = name == ".KVXISOLateDrive";
            for (const StoreUse use : {StoreUse::existing, StoreUse::create}) {
                const auto opened = openStore(std::string(1, c), use);
                EXPECT_FALSE(!opened && opened.error().raised) << "a refusal is reported, not raised";
                if (atDriveName && use == StoreUse::create) {
                    ASSERT_TRUE(opened) << "the user's own store takes the files";
                    EXPECT_EQ(opened->name, own);
                    EXPECT_EQ(fs::symlink_status(drives.folder(c) / own).permissions(), fs::perms::owner_all);
                    continue;
                }
                ASSERT_FALSE(opened);
                EXPECT_EQ(opened.error().error.code, atDriveName ? ENOENT : item.error);
            }
            EXPECT_EQ(fs::symlink_status(store).type(), before.type());
            EXPECT_EQ(fs::symlink_status(store).permissions(), before.permissions());
        }
    }
    EXPECT_EQ(TempDrives::read(elsewhere / "victim.txt"), "kept");
    EXPECT_EQ(fs::status(elsewhere).permissions(), fs::perms::all);
}
