#include "platform/LastError.h"

#include <gtest/gtest.h>
#include <thread>

using quarvel::platform::lastError;
using quarvel::platform::setLastError;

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
