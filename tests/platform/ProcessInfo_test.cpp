#include "platform/ProcessInfo.h"

#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using quarvel::platform::currentProcessId;
using quarvel::platform::currentThreadId;

TEST(ProcessInfo, IdsOfTheProcessAndItsThreads) {
    EXPECT_EQ(currentProcessId(), static_cast<std::uint32_t>(::getpid()));
    const std::uint32_t mine = currentThreadId();
    EXPECT_EQ(mine, currentThreadId());
    std::uint32_t pid = 0;
    std::uint32_t other = 0;
    std::thread([&] {
        pid = currentProcessId();
        other = currentThreadId();
    }).join();
    EXPECT_EQ(pid, currentProcessId());
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, mine);
}
