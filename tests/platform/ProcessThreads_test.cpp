#include "platform/ProcessThreads.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using quarvel::platform::processThreadCount;

// The host waits for the library's workers by this count: a thread started shows in it. (How
// soon an ended thread leaves it is the system's affair: the host waits for that.)
TEST(ProcessThreads, CountsAThreadWhileItRuns) {
    const auto before = processThreadCount();
    ASSERT_TRUE(before);
    EXPECT_GE(*before, 1U);
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool release = false;
    std::thread other([&] {
        std::unique_lock lock(mutex);
        started = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return started; });
    }
    const auto during = processThreadCount();
    {
        const std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    other.join();
    ASSERT_TRUE(during);
    EXPECT_EQ(*during, *before + 1);
}
