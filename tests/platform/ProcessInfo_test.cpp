/*
 * Compares the process and thread ids the library reports with the system's own getpid and gettid.
 * The ids are checked on the test's thread, on a second thread and in a forked child, where values
 * kept from before the fork would be wrong.
 */
#include "platform/ProcessInfo.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using quarvel::platform::currentProcessId;
using quarvel::platform::currentThreadId;

TEST(ProcessInfo, IdsOfTheProcessAndItsThreadsAreTheSystems) {
    EXPECT_EQ(currentProcessId(), static_cast<std::uint32_t>(::getpid()));
    const std::uint32_t mine = currentThreadId();
    EXPECT_EQ(mine, static_cast<std::uint32_t>(::gettid()));
    // Asked a second time so that a remembered id is checked against the first answer.
    EXPECT_EQ(mine, currentThreadId());
    std::uint32_t pid = 0;
    std::uint32_t other = 0;
    std::uint32_t otherSystem = 0;
    std::thread([&] {
        pid = currentProcessId();
        other = currentThreadId();
        otherSystem = static_cast<std::uint32_t>(::gettid());
    }).join();
    EXPECT_EQ(pid, currentProcessId());
    EXPECT_EQ(other, otherSystem);
    EXPECT_NE(other, mine);
}

// A forked child reports its own ids, not the ones its parent's thread remembered.
TEST(ProcessInfo, ForkedChildAsksAfresh) {
    const std::uint32_t parent = currentProcessId();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool fresh = currentProcessId() == static_cast<std::uint32_t>(::getpid()) &&
                           currentProcessId() != parent &&
                           currentThreadId() == static_cast<std::uint32_t>(::gettid());
        ::_exit(fresh ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
