// Quarantine on small file systems mounted as drives: a full disk, and one without extended
// attributes or birth times. Runs in the private mount namespace of the end-to-end runner.
#include "platform/FileAttributes.h"
#include "quarvel/Quarvel.h"
#include "support/TempDrives.h"
#include "util/FileHelpers.h"
#include "util/Md5Text.h"

#include <boost/filesystem/operations.hpp>
#include <cstdlib>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>

namespace {

// Holds a mount for the length of a test. It must be declared after the TempDrives it uses: locals
// are destroyed in reverse order, so the file system is detached before the drives object goes.
class MountedDrive {
public:
    MountedDrive(TempDrives& drives, const char* type, const char* options) {
        folder = drives.root() / (std::string("mnt-") + type);
        std::filesystem::create_directories(folder);
        // Mounting needs privileges and may fail. The letter is then never assigned, so a test
        // must check mounted before it uses any path.
        mounted = ::mount(type, folder.c_str(), type, 0, options) == 0;
        if (mounted) {
            letter = drives.add(folder);
        }
    }
    // A lazy detach succeeds even while a file on the mount is still open, and a mount that never
    // happened is left alone.
    ~MountedDrive() {
        if (mounted) {
            ::umount2(folder.c_str(), MNT_DETACH);
        }
    }
    // Counts the blocks open to ordinary users times the fragment size, which is the unit statvfs
    // uses for its block counts.
    std::uint64_t freeBytes() const {
        struct statvfs status {};
        ::statvfs(folder.c_str(), &status);
        return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
    }
    std::string text(const std::string& rest) const { return TempDrives::text(letter, rest); }
    std::filesystem::path store() const { return folder / ".KVXISOLateDrive"; }

    std::filesystem::path folder;
    bool mounted = false;
    char letter = 0;
};

// This has to be a macro: FAIL and GTEST_SKIP return from the function they stand in, so inside a
// helper function they would not end the test. The loop that runs once makes it a single
// statement.
#define REQUIRE_MOUNTED(drive)                                                                               \
    do {                                                                                                     \
        if (!(drive).mounted) {                                                                              \
            if (std::getenv("CI") != nullptr) {                                                              \
                FAIL() << "cannot mount a file system here (required under CI)";                             \
            }                                                                                                \
            GTEST_SKIP() << "cannot mount a file system here: run in a private mount namespace as root";     \
        }                                                                                                    \
    } while (false)

// Byte i is seed + 13 * i, cut to eight bits. As 13 is odd, 256 bytes in a row all differ, so a
// shifted, cut or zero-filled copy does not compare equal.
std::string patterned(std::size_t size, char seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(seed + i * 13);
    }
    return bytes;
}

// Counts every name in the store, including temporary ones, so a partial copy left under any name
// shows up.
std::size_t storeFileCount(const MountedDrive& drive) {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(drive.store()), {}));
}

} // namespace

TEST(QuarantineMounts, AFullDiskDuringIsolateKeepsTheSourceAndTheIndex) {
    TempDrives drives;
    MountedDrive disk(drives, "tmpfs", "size=8m");
    REQUIRE_MOUNTED(disk);
    TempDrives::write(disk.folder / "small.txt", "small");
    ASSERT_TRUE(Quarvel::isolateFile(disk.text("small.txt"), "first", true));
    const auto indexFile = disk.store() / "KVXISOLateFiles.desc";
    const std::string index = TempDrives::read(indexFile);

    // The copy itself runs out of space.
    const std::string big = patterned(5 << 20, 'b');
    TempDrives::write(disk.folder / "big.bin", big);
    // The source takes 5 MiB of the 8, so a second 5 MiB cannot fit and the copy fails partway.
    EXPECT_FALSE(Quarvel::isolateFile(disk.text("big.bin"), "second", true));
    // The comparison sits inside EXPECT_TRUE so that a failure does not print megabytes of bytes.
    EXPECT_TRUE(TempDrives::read(disk.folder / "big.bin") == big);
    EXPECT_EQ(TempDrives::read(indexFile), index);
    EXPECT_EQ(storeFileCount(disk), 2u); // index and small: no partial copy left

    // The copy fits exactly and the index no longer does: the copy is undone, the source stays.
    std::filesystem::remove(disk.folder / "big.bin");
    const std::string exact = patterned(1 << 20, 'e');
    TempDrives::write(disk.folder / "exact.bin", exact);
    // Guards the unsigned subtraction below, which would wrap to a huge size if less than 1 MiB
    // were free.
    ASSERT_GT(disk.freeBytes(), exact.size());
    // The file to isolate is already written when the free space is measured, so the filler leaves
    // exactly 1 MiB: enough for the copy's data and nothing for the index that is written after
    // it.
    TempDrives::write(disk.folder / "filler", std::string(disk.freeBytes() - exact.size(), 'f'));
    ASSERT_EQ(disk.freeBytes(), exact.size());
    EXPECT_FALSE(Quarvel::isolateFile(disk.text("exact.bin"), "third", true));
    EXPECT_TRUE(TempDrives::read(disk.folder / "exact.bin") == exact);
    EXPECT_EQ(TempDrives::read(indexFile), index);
    EXPECT_EQ(storeFileCount(disk), 2u);
    const auto listed = Quarvel::getIsolateFiles(std::string(1, disk.letter));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].info, "first");

    // With room again the same call succeeds.
    std::filesystem::remove(disk.folder / "filler");
    // Succeeding with the same arguments shows that the failed attempt left no state that blocks a
    // retry.
    EXPECT_TRUE(Quarvel::isolateFile(disk.text("exact.bin"), "third", true));
    EXPECT_FALSE(std::filesystem::exists(disk.folder / "exact.bin"));
    EXPECT_EQ(Quarvel::getIsolateFiles(std::string(1, disk.letter)).size(), 2u);
}

// A stored name follows from the path, so isolating the same path twice aims at the same stored
// file. The older copy must therefore stay recoverable until the new record is written.
TEST(QuarantineMounts, AFailedIsolateOfAStoredPathKeepsTheOlderCopy) {
    TempDrives drives;
    MountedDrive disk(drives, "tmpfs", "size=8m");
    REQUIRE_MOUNTED(disk);
    const std::string path = disk.text("p.bin");
    TempDrives::write(disk.folder / "p.bin", "the older file");
    // With false the source stays in place, and the write below then replaces its content under
    // the same path.
    ASSERT_TRUE(Quarvel::isolateFile(path, "first", false));

    // The newer file's copy fits exactly, its record no longer does.
    const std::string newer = patterned(1 << 20, 'n');
    TempDrives::write(disk.folder / "p.bin", newer);
    TempDrives::write(disk.folder / "filler", std::string(disk.freeBytes() - newer.size(), 'f'));
    ASSERT_EQ(disk.freeBytes(), newer.size());
    EXPECT_FALSE(Quarvel::isolateFile(path, "second", true));
    EXPECT_TRUE(TempDrives::read(disk.folder / "p.bin") == newer);

    std::filesystem::remove(disk.folder / "filler");
    const auto listed = Quarvel::getIsolateFiles(std::string(1, disk.letter));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].info, "first");
    // The listing alone could look right while the stored bytes were already the newer ones;
    // restoring shows which content was really kept.
    ASSERT_TRUE(Quarvel::unisolateFile(path));
    EXPECT_EQ(TempDrives::read(disk.folder / "p.bin"), "the older file");
}

TEST(QuarantineMounts, AFullDiskDuringRestoreKeepsTheFileAtThePathAndTheStoredCopy) {
    TempDrives drives;
    MountedDrive disk(drives, "tmpfs", "size=8m");
    REQUIRE_MOUNTED(disk);
    const std::string bytes = patterned(3 << 20, 'r');
    TempDrives::write(disk.folder / "f.bin", bytes);
    ASSERT_TRUE(Quarvel::isolateFile(disk.text("f.bin"), "kept", false));
    // 6 MiB used: a restore beside f.bin needs 3 more.
    EXPECT_FALSE(Quarvel::unisolateFile(disk.text("f.bin")));
    EXPECT_TRUE(TempDrives::read(disk.folder / "f.bin") == bytes);
    EXPECT_EQ(storeFileCount(disk), 2u);
    // A partial restore left beside f.bin would be a third name here.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disk.folder), {}), 2); // f.bin, store
    std::filesystem::remove(disk.folder / "f.bin");
    // Removing f.bin frees the 3 MiB that were lacking, and the stored copy must still be whole
    // after the failed attempt.
    ASSERT_TRUE(Quarvel::unisolateFile(disk.text("f.bin")));
    EXPECT_TRUE(TempDrives::read(disk.folder / "f.bin") == bytes);
}

TEST(QuarantineMounts, AFileSystemWithoutAttributesStillHoldsAStore) {
    TempDrives drives;
    MountedDrive disk(drives, "ramfs", "");
    REQUIRE_MOUNTED(disk);
    TempDrives::write(disk.folder / "f.txt", "x");
    ASSERT_TRUE(Quarvel::isolateFile(disk.text("f.txt"), "info", true));
    // The store is created and used even though its attributes cannot be recorded; reading them
    // back gives just what follows from its being a folder.
    EXPECT_EQ(quarvel::platform::fileAttributes(disk.text(".KVXISOLateDrive")),
              quarvel::platform::kAttributeDirectory); // none recorded
    const auto listed = Quarvel::getIsolateFiles(std::string(1, disk.letter));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path, disk.text("f.txt"));
}

TEST(QuarantineMounts, CreationTimesAfter2038) {
    // Where the file system keeps no birth time the modification time stands in, and can be set.
    TempDrives drives;
    MountedDrive disk(drives, "ramfs", "");
    REQUIRE_MOUNTED(disk);
    TempDrives::write(disk.folder / "late", "x");
    boost::filesystem::last_write_time((disk.folder / "late").string(), 4102444800); // 2100-01-01 UTC
    // The time is set in seconds and returned in milliseconds, hence the three extra zeros in the
    // comparison.
    const std::int64_t created = quarvel::util::fileCreationTime(disk.text("late"));
    // A different value means that a real birth time was returned. That cannot be set through the
    // modification time, so the rest would prove nothing.
    if (created != 4102444800000) {
        GTEST_SKIP() << "ramfs keeps birth times on this kernel";
    }
    // This is 2 to the power 31, the first second that a signed 32-bit time cannot hold; a
    // narrowed value would come back negative.
    boost::filesystem::last_write_time((disk.folder / "late").string(), 2147483648); // 2038-01-19 03:14:08
    EXPECT_EQ(quarvel::util::fileCreationTime(disk.text("late")), 2147483648000);
}
