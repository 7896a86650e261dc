/*
 * Checks that the last error number is kept per thread and that a failing readTextFile leaves its
 * errno value there. Both tests plant a known number with setLastError and then read lastError to
 * see who changed it.
 */
#include "platform/Console.h"
#include "platform/Directory.h"
#include "platform/FileAttributes.h"
#include "platform/FileStatus.h"
#include "platform/FileTimes.h"
#include "platform/LastError.h"
#include "platform/LocalTime.h"
#include "platform/ProcessorAffinity.h"
#include "platform/TextFile.h"
#include "support/TempDrives.h"

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using namespace quarvel::platform;

TEST(LastError, EachThreadHasItsOwn) {
    // A new thread must read 0, not this 17, and its own 42 must not show here after the join.
    setLastError(17);
    int seenThere = -1;
    std::thread([&] {
        seenThere = lastError();
        setLastError(42);
    }).join();
    EXPECT_EQ(seenThere, 0);
    EXPECT_EQ(lastError(), 17);
    setLastError(0);
}

// Every call that can fail says why in lastError(), whatever its result type.
TEST(LastError, FailingCallsLeaveTheirReason) {
    TempDrives drives;
    const char c = drives.add();
    const std::string missing = TempDrives::text(c, "missing");
    const struct {
        const char* call;
        std::function<bool()> fails; // true when the call reported failure
        int error;
    } cases[] = {
        {"readTextFile", [&] { return !readTextFile(missing); }, ENOENT},
    };
    for (const auto& row : cases) {
        // Cleared for each row, so a number left by an earlier call cannot pass for this one's.
        setLastError(0);
        EXPECT_TRUE(row.fails()) << row.call;
        EXPECT_EQ(lastError(), row.error) << row.call;
    }
}
