/*
 * Compares a file's creation time, counted in 100-nanosecond steps since 1601, with the system
 * clock read just after the file was written, and checks that paths leading nowhere give ENOENT.
 */
#include "platform/FileTimes.h"
#include "support/TempDrives.h"

#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <string>

using namespace quarvel::platform;

TEST(FileTimes, CreationTimeIsAFileTimeSince1601) {
    TempDrives drives;
    const char c = drives.add();
    TempDrives::write(drives.folder(c) / "f", "x");
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // Nanoseconds divided by 100 give file time steps, so one second adds 10,000,000 to the 1970
    // epoch's value.
    const std::int64_t nowFileTime = kFileTimeUnixEpoch + now / 100;
    const auto created = fileCreationFileTime(TempDrives::text(c, "f"));
    ASSERT_TRUE(created);
    EXPECT_LE(*created, nowFileTime + 10'000'000); // within the clock granularity of the file system
    // 600,000,000 steps are 60 seconds, which leaves room for a slow run but still catches a wrong
    // epoch or unit.
    EXPECT_GT(*created, nowFileTime - 600'000'000);
    EXPECT_TRUE(fileCreationFileTime(TempDrives::text(c, ""))); // folders too
}

TEST(FileTimes, MissingPathsHaveNone) {
    TempDrives drives;
    const char c = drives.add();
    // Covers a missing name on a known drive, an unknown drive and a network share; the three give
    // the same code.
    for (const std::string& text :
         {TempDrives::text(c, "none"), std::string("Q:\\no\\drive"), std::string("\\\\server\\share\\f")}) {
        const auto created = fileCreationFileTime(text);
        ASSERT_FALSE(created) << text;
        EXPECT_EQ(created.error().code, ENOENT) << text;
    }
}
