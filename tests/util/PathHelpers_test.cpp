/*
 * Pins down how paths are split as text at a separator the caller names, and how the path of the
 * running program is split. The first three tests use literal paths. The last two take the path of
 * this test binary from the platform module, once with a drive letter and once in native form, so
 * they depend on the binary being called test_util.
 */
#include "platform/Module.h"
#include "support/ScopedEnv.h"
#include "util/PathHelpers.h"

#include <gtest/gtest.h>

using namespace quarvel::util;

TEST(PathHelpers, DriveLetterIsTheFirstCharacterBeforeAColonInSecondPlace) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"D:\\dir\\f.txt", "D"},
        {"d:", "d"},
        {"\\\\server\\share\\f", ""},
        {"f.txt", ""},
        {"ab:c", ""},
        {"", ""},
        {":x", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(driveLetter(c.path), c.expected) << c.path;
    }
}

TEST(PathHelpers, FileNamePartCutsAtTheFirstDotUnlessTheExtensionIsKept) {
    EXPECT_EQ(fileNamePart("C:\\q\\0123456789abcdef.isofile", "\\", false), "0123456789abcdef");
    EXPECT_EQ(fileNamePart("C:\\q\\a.b.c", "\\", false), "a");
    EXPECT_EQ(fileNamePart("C:\\q\\a.b.c", "\\", true), "a.b.c");
    // Without a separator in the path the name is empty, whether or not the extension is kept.
    EXPECT_EQ(fileNamePart("a.b.c", "\\", false), "");
    EXPECT_EQ(fileNamePart("a.b.c", "\\", true), "");
    EXPECT_EQ(fileNamePart("C:\\q\\.hidden", "\\", false), ""); // no part before the first dot
    EXPECT_EQ(fileNamePart("/x/y.z", "/", false), "y");
}

TEST(PathHelpers, DirectoryPartIsBeforeTheLastSeparator) {
    EXPECT_EQ(directoryPart("C:\\file.txt", "\\"), "C:");
    EXPECT_EQ(directoryPart("C:\\a\\b\\file.txt", "\\"), "C:\\a\\b");
    EXPECT_EQ(directoryPart("file.txt", "\\"), "");
    // Only the separator passed in counts, so a path written with slashes has no directory part
    // here.
    EXPECT_EQ(directoryPart("C:/a/b.txt", "\\"), "");
}

TEST(PathHelpers, HostExecutablePartsComeFromTheModuleFileName) {
    // This test binary is the host executable: Z:\...\test_util.
    const std::string full = quarvel::platform::moduleFileName(quarvel::platform::kHostExecutable);
    // An empty path would make the checks below meaningless, so the test stops here.
    ASSERT_FALSE(full.empty());
    EXPECT_EQ(hostExecutableDirectory() + "\\" + hostExecutableFileName(), full);
    EXPECT_EQ(hostExecutableFileName(), "test_util");
    EXPECT_EQ(hostExecutableBaseName(), "test_util"); // no dot: the whole name
}

TEST(PathHelpers, HostExecutableWithoutADriveFormIsSplitAtItsLastSlash) {
    const std::string native = quarvel::platform::moduleNativeFileName(quarvel::platform::kHostExecutable);
    ASSERT_EQ(native.front(), '/');
    // Maps Z to a folder that does not hold the binary: for /b/test_util it is
    // /b/test_util.nowhere. With no drive covering the path, the helpers have to fall back to the
    // native form and its slash.
    const quarvel::test::ScopedEnv drives("QUARVEL_DRIVES", "Z=" + native + ".nowhere");
    EXPECT_EQ(hostExecutableSeparator(), '/');
    EXPECT_EQ(hostExecutableDirectory() + "/" + hostExecutableFileName(), native);
    EXPECT_EQ(hostExecutableBaseName(), "test_util");
}
