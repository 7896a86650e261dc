/*
 * Compares the remembered process and thread ids with those the system reports, first on two
 * threads and then in a forked child, where values remembered before the fork would be wrong.
 */
#include "platform/CachedIds.h"
#include "platform/ProcessInfo.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace quarvel::platform;

TEST(CachedIds, SameAsTheSystemsOnEveryThread) {
    EXPECT_EQ(cachedProcessId(), currentProcessId());
    EXPECT_EQ(cachedThreadId(), currentThreadId());
    std::uint32_t other = 0;
    std::uint32_t other_system = 0;
    std::thread([&] {
        other = cachedThreadId();
        other_system = currentThreadId();
    }).join();
    EXPECT_EQ(other, other_system);
    // The calling thread is asked again after the other has stored its id, so one value shared by
    // both threads would fail here.
    EXPECT_NE(other, cachedThreadId());
}

// A forked child reports its own ids, not the ones its parent's thread remembered.
TEST(CachedIds, ForkedChildAsksAfresh) {
    const std::uint32_t parent = cachedProcessId();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool fresh = cachedProcessId() == static_cast<std::uint32_t>(::getpid()) &&
                           cachedProcessId() != parent && cachedThreadId() == currentThreadId();
        ::_exit(fresh ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
