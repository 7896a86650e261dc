// How posix/ keeps attributes: as text in an extended attribute, read back in the forms other
// writers leave, and nothing where no extended attributes can be kept.
#include "platform/FileAttributes.h"
#include "support/TempDrives.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>

using namespace quarvel::platform;

namespace {

std::string rawAttribute(const std::filesystem::path& path) {
    char value[64];
    const ssize_t size = ::getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value);
    return size < 0 ? std::string("<none>") : std::string(value, static_cast<std::size_t>(size));
}

} // namespace

TEST(FileAttributes, AreKeptAsTextInAnExtendedAttributeAndNotAsPermissions) {
    TempDrives drives;
    const char c = drives.add();
    std::filesystem::create_directories(drives.folder(c) / "store");
    const auto before = std::filesystem::status(drives.folder(c) / "store").permissions();

    const std::uint32_t all = kAttributeReadOnly | kAttributeHidden | kAttributeSystem | kAttributeArchive;
    ASSERT_TRUE(setFileAttributes(TempDrives::text(c, "store"), all));
    EXPECT_EQ(rawAttribute(drives.folder(c) / "store"), "0x27");
    EXPECT_EQ(fileAttributes(TempDrives::text(c, "store")), 0x37u) << "a folder's are reported as one's";
    // Read-only is an attribute, not a permission: the folder stays writable.
    EXPECT_EQ(std::filesystem::status(drives.folder(c) / "store").permissions(), before);
    EXPECT_NO_THROW(TempDrives::write(drives.folder(c) / "store" / "inside", "x"));

    ASSERT_TRUE(setFileAttributes((drives.folder(c) / "store" / "inside").string(), kAttributeArchive));
    EXPECT_EQ(rawAttribute(drives.folder(c) / "store" / "inside"), "0x20");
}

TEST(FileAttributes, ReadsTheFormsOtherWritersLeave) {
    TempDrives drives;
    const char c = drives.add();
    TempDrives::write(drives.folder(c) / "f", "x");
    const auto file = drives.folder(c) / "f";
    const struct {
        std::string stored;
        std::uint32_t expected;
    } cases[] = {
        {std::string("0x27\0", 5), 0x27u},
        {"0X2", 0x2u},
        // Nothing readable is recorded: a plain file's.
        {"0x", kAttributeArchive},
        {"27", kAttributeArchive},
        {"0xzz", kAttributeArchive},
    };
    for (const auto& c2 : cases) {
        ASSERT_EQ(::setxattr(file.c_str(), "user.DOSATTRIB", c2.stored.data(), c2.stored.size(), 0), 0);
        EXPECT_EQ(fileAttributes(file.string()), c2.expected) << c2.stored;
    }
}

TEST(FileAttributes, NothingIsRecordedWhereNoExtendedAttributesAreKept) {
    // /proc keeps no extended attributes.
    EXPECT_FALSE(setFileAttributes("/proc/self", kAttributeHidden));
    EXPECT_EQ(fileAttributes("/proc/self"), kAttributeDirectory);
}
