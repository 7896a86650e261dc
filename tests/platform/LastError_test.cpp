#include "platform/Console.h"
#include "platform/Directory.h"
#include "platform/FileAttributes.h"
#include "platform/FileStatus.h"
#include "platform/FileTimes.h"
#include "platform/LastError.h"
#include "platform/LocalTime.h"
#include "platform/ProcessorAffinity.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <thread>

using namespace quarvel::platform;

TEST(LastError, EachThreadHasItsOwn) {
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
