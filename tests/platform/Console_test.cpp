/*
 * Checks that asking for a console fails with ENOSYS and that neither this nor the release
 * afterwards redirects standard output.
 */
#include "platform/Console.h"

#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(Console, AllocationFailsAndLeavesStandardOutputAlone) {
    struct stat before {};
    ASSERT_EQ(::fstat(STDOUT_FILENO, &before), 0);
    FILE* const stream = stdout;

    const auto allocated = quarvel::platform::allocateConsole();
    ASSERT_FALSE(allocated);
    EXPECT_EQ(allocated.error().code, ENOSYS);
    quarvel::platform::releaseConsole();

    // Device and inode together identify the open file, so a descriptor pointed elsewhere would
    // show even with stdout unchanged.
    struct stat after {};
    ASSERT_EQ(::fstat(STDOUT_FILENO, &after), 0);
    EXPECT_EQ(stdout, stream);
    EXPECT_EQ(after.st_dev, before.st_dev);
    EXPECT_EQ(after.st_ino, before.st_ino);
}

} // namespace
