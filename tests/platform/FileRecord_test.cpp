// A record kept with a file apart from its bytes: read back as written where the file system
// keeps records, and everywhere else refused as not kept (ENOTSUP), never half there.
#include "platform/AtomicFile.h"
#include "platform/FileRecord.h"
#include "support/TempDrives.h"

#include <cerrno>
#include <gtest/gtest.h>

using quarvel::platform::AtomicFile;
using quarvel::platform::ConfinedFolder;
using quarvel::platform::fileRecord;
using quarvel::platform::NativePath;
using quarvel::platform::removeFileRecord;

TEST(FileRecord, AKeptRecordComesBackWithItsFileAndGoesWhenRemoved) {
    TempDrives drives;
    const char c = drives.add();
    auto folder = ConfinedFolder::open(NativePath(drives.folder(c).string()), ConfinedFolder::Missing::fail);
    ASSERT_TRUE(folder);
    const std::string record("rec\0rd \xff", 8);
    bool kept = false;
    {
        AtomicFile file(*folder->duplicate(), "copy");
        ASSERT_TRUE(file.write("bytes", 5));
        const auto keeping = file.keepRecord(record);
        kept = keeping.has_value();
        ASSERT_TRUE(file.commit());
        if (!kept) {
            EXPECT_EQ(keeping.error().code, ENOTSUP);
        }
    }
    TempDrives::write(drives.folder(c) / "bare", "bare");
    EXPECT_EQ(TempDrives::read(drives.folder(c) / "copy"), "bytes");
    if (!kept) {
        const auto none = fileRecord(*folder, "copy");
        ASSERT_FALSE(none);
        EXPECT_EQ(none.error().code, ENOTSUP);
        EXPECT_TRUE(removeFileRecord(*folder, "copy"));
        return;
    }
    EXPECT_EQ(fileRecord(*folder, "copy"), record);
    const auto expectError = [&](std::string_view name, int code) {
        const auto read = fileRecord(*folder, name);
        ASSERT_FALSE(read) << name;
        EXPECT_EQ(read.error().code, code) << name;
    };
    expectError("bare", ENODATA);
    expectError("missing", ENOENT);
    ASSERT_TRUE(removeFileRecord(*folder, "copy"));
    expectError("copy", ENODATA);
    EXPECT_TRUE(removeFileRecord(*folder, "copy")); // none is there: nothing to do
    EXPECT_EQ(TempDrives::read(drives.folder(c) / "copy"), "bytes");
}
