#include "platform/FileAttributes.h"
#include "platform/LastError.h"
#include "quarantine/QuarantineStore.h"
#include "support/TempDrives.h"

#include <functional>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

using namespace quarvel::quarantine;
using quarvel::util::indexFileName;
using quarvel::util::storedFileName;
using quarvel::util::storeFolder;

TEST(QuarantineStore, NamesFollowTheDriveAndTheDigestOfThePathText) {
    EXPECT_EQ(storeFolder("C"), "C:\\.KVXISOLateDrive");
    EXPECT_EQ(indexFileName("C"), "C:\\.KVXISOLateDrive\\KVXISOLateFiles.desc");
    EXPECT_EQ(storedFileName("C:\\t\\a.txt"), "C:\\.KVXISOLateDrive\\324f4364c2e90890.isofile");
    // Another way of writing the same path is another stored file (in the store of drive c).
    EXPECT_EQ(storedFileName("c:\\t\\a.txt"), "c:\\.KVXISOLateDrive\\78bfbde4796c8e22.isofile");
}

TEST(QuarantineStore, ScrambleKeyIsAGuidText) {
    EXPECT_TRUE(std::regex_match(kScrambleKey,
                                 std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")))
        << kScrambleKey;
}

TEST(QuarantineStore, AFreshStoreIsMarkedAndItsOwnersAlone) {
    TempDrives drives;
    const char c = drives.add();
    const std::string folder = storeFolder(std::string(1, c));
    ASSERT_TRUE(openStore(std::string(1, c), StoreUse::create).folder);
    const auto native = drives.folder(c) / ".KVXISOLateDrive";
    ASSERT_TRUE(std::filesystem::is_directory(native));
    EXPECT_EQ(quarvel::platform::fileAttributes(folder), 0x37u); // a folder: 0x27 recorded
    EXPECT_EQ(std::filesystem::status(native).permissions(), std::filesystem::perms::owner_all);
    EXPECT_NO_THROW(TempDrives::write(native / "x.isofile", "x"));
}

TEST(QuarantineStore, AnExistingStoreKeepsItsAttributesAndLosesOthersAccess) {
    TempDrives drives;
    const char c = drives.add();
    const std::string folder = storeFolder(std::string(1, c));
    const auto native = drives.folder(c) / ".KVXISOLateDrive";
    std::filesystem::create_directories(native);
    std::filesystem::permissions(native, std::filesystem::perms::all);
    ASSERT_TRUE(quarvel::platform::setFileAttributes(folder, quarvel::platform::kAttributeArchive));
    ASSERT_TRUE(openStore(std::string(1, c), StoreUse::create).folder);
    EXPECT_EQ(quarvel::platform::fileAttributes(folder), 0x30u); // a folder: 0x20 recorded
    EXPECT_EQ(std::filesystem::status(native).permissions(), std::filesystem::perms::owner_all);
}

TEST(QuarantineStore, AMissingStoreIsNothingUnlessCreatedAndAMissingDriveIsAFolderFailure) {
    TempDrives drives;
    const char c = drives.add();
    EXPECT_FALSE(openStore(std::string(1, c), StoreUse::existing).folder);
    EXPECT_EQ(quarvel::platform::lastError(), ENOENT);
    EXPECT_FALSE(std::filesystem::exists(drives.folder(c) / ".KVXISOLateDrive"));
    const auto noDrive = openStore("Q", StoreUse::create); // a folder that cannot be created
    EXPECT_FALSE(noDrive.folder);
    ASSERT_TRUE(noDrive.failure);
    EXPECT_EQ(noDrive.failure->path, "Q:\\.KVXISOLateDrive");
    EXPECT_EQ(noDrive.failure->code, ENOENT);
}

// What stands at the store's place and is not the user's own real folder is refused, and left
// exactly as it was.
TEST(QuarantineStore, AnythingButTheUsersOwnFolderIsRefusedAndLeftAlone) {
    namespace fs = std::filesystem;
    TempDrives drives;
    const fs::path elsewhere = drives.root() / "elsewhere";
    fs::create_directories(elsewhere);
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
        const char c = drives.add();
        const fs::path store = drives.folder(c) / ".KVXISOLateDrive";
        item.make(store);
        const auto before = fs::symlink_status(store);
        for (const StoreUse use : {StoreUse::existing, StoreUse::create}) {
            const auto refused = openStore(std::string(1, c), use);
            EXPECT_FALSE(refused.folder);
            EXPECT_FALSE(refused.failure) << "a refusal is reported, not raised";
            EXPECT_EQ(quarvel::platform::lastError(), item.error);
        }
        EXPECT_EQ(fs::symlink_status(store).type(), before.type());
        EXPECT_EQ(fs::symlink_status(store).permissions(), before.permissions());
    }
    EXPECT_EQ(TempDrives::read(elsewhere / "victim.txt"), "kept");
    EXPECT_EQ(fs::status(elsewhere).permissions(), fs::perms::all);
}
