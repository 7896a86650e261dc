/*
 * Checks that a version placed in a program by QUARVEL_PLATFORM_FILE_VERSION can be read back,
 * from the running module and from its file. Files without one, damaged files and names that
 * cannot be opened give an empty text.
 */
#include "platform/Module.h"
#include "platform/ModuleVersion.h"
#include "support/ScopedEnv.h"
#include "support/TempDrives.h"

#include <filesystem>
#include <gtest/gtest.h>

// This test program carries a version of its own, as libquarvel.so does.
QUARVEL_PLATFORM_FILE_VERSION("7.6.5.4");

namespace {

namespace fs = std::filesystem;
using namespace quarvel::platform;

TEST(ModuleVersion, ModuleCarryingAVersionShowsIt) {
    EXPECT_EQ(moduleVersionText(kHostExecutable), "7.6.5.4");
    EXPECT_EQ(moduleVersionText(kThisLibrary), "7.6.5.4"); // linked statically into this program
    EXPECT_EQ(fileVersionText(moduleNativeFileName(kHostExecutable)), "7.6.5.4");
    // With QUARVEL_DRIVES unset, the drive form must still lead back to the same file.
    const quarvel::test::ScopedEnv noDrives("QUARVEL_DRIVES", std::nullopt);
    EXPECT_EQ(fileVersionText(moduleFileName(kHostExecutable)), "7.6.5.4"); // drive form
}

TEST(ModuleVersion, FilesWithoutOneHaveNone) {
    TempDrives drives;
    const fs::path root = drives.folder(drives.add());
    const std::string exe = moduleNativeFileName(kHostExecutable);
    const std::string bytes = TempDrives::read(exe);
    // The cut below removes something only if the program is longer than 4096 bytes.
    ASSERT_GT(bytes.size(), 4096u);
    TempDrives::write(root / "cut", bytes.substr(0, 4096)); // section table cut off
    TempDrives::write(root / "text", "FileVersion=1.2.3.4\n");
    TempDrives::write(root / "empty", "");
    std::string wrongHeader = bytes;
    // Byte 5 of an ELF file gives its byte order, for which 1 and 2 are defined.
    wrongHeader[5] = 7; // an unknown byte order
    TempDrives::write(root / "wrong", wrongHeader);

    for (const std::string& path :
         {std::string("/bin/sh"), (root / "cut").string(), (root / "text").string(),
          (root / "empty").string(), (root / "wrong").string(), (root / "missing").string(), root.string(),
          std::string("Q:\\x.dll"), std::string()}) {
        EXPECT_EQ(fileVersionText(path), "") << path;
    }
}

} // namespace
