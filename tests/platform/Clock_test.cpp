/*
 * Checks the conversion to a 32-bit millisecond count at compile time with fixed durations, and
 * the running clock with a short sleep.
 */
#include "platform/Clock.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;
using quarvel::platform::tickCount;
using quarvel::platform::tickCountAt;

TEST(Clock, TickCountIsWholeMillisecondsModulo2To32) {
    static_assert(tickCountAt(0ns) == 0);
    static_assert(tickCountAt(1999us) == 1);
    static_assert(tickCountAt(4294967295ms) == 4294967295u);
    // 4294967296 is 2 to the power of 32, one more than the largest value, so the count starts
    // again at 0.
    static_assert(tickCountAt(4294967296ms) == 0);
    static_assert(tickCountAt(4294967296ms + 5ms + 999us) == 5);
}

TEST(Clock, TickCountAdvancesWithElapsedTime) {
    const std::uint32_t before = tickCount();
    std::this_thread::sleep_for(25ms);
    const std::uint32_t elapsed = tickCount() - before; // unsigned: right across a wrap too
    EXPECT_GE(elapsed, 24u);
    // A step back by 1 ms would give 4294967295 in unsigned arithmetic, far above this limit.
    EXPECT_LT(elapsed, 3600u * 1000u) << "went backwards";
}
