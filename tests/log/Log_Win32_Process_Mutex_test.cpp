/*
 * Exercises Log_Win32_Process_Mutex as a named lock owned by a thread: opening, waiting, locking
 * again, an owner that ends, reopening and long names. The owner may lock again, so contention
 * shows only from another thread; on_other_thread and held_elsewhere each start one and join it.
 * The tests use different lock names, so a lock left held by one does not disturb the next.
 */
#include "Log_Lock_Probe.h"
#include "log/Log_Win32_Process_Mutex.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

// The join ends the thread before the result is read, so a lock that f leaves held has lost its
// owner by then. The starting -2 is none of the results the tests expect.
template <class F> int on_other_thread(F f) {
    int result = -2;
    std::thread([&] { result = f(); }).join();
    return result;
}

using log_test::held_elsewhere;

} // namespace

TEST(Log_Win32_Process_Mutex, ConstructorStoresTheNameAndOpensOnlyWhenAsked) {
    Log_Win32_Process_Mutex unopened("Log_Mutex_test_ctor");
    EXPECT_STREQ(unopened.name(), "Log_Mutex_test_ctor");
    EXPECT_EQ(unopened.lock(-1), EBADF) << "a lock that was never opened cannot be taken";
    // Unlocking reports 0 even though nothing was opened or taken, so this result does not show
    // that a lock was held.
    EXPECT_EQ(unopened.unlock(), 0);

    Log_Win32_Process_Mutex opened("Log_Mutex_test_ctor", true);
    EXPECT_EQ(opened.lock(0), 0);
    EXPECT_EQ(opened.unlock(), 0);

    Log_Win32_Process_Mutex nameless;
    EXPECT_STREQ(nameless.name(), "");
    // A null name is accepted and leaves the name empty; the lock still counts as open, unlike the
    // EBADF case above.
    EXPECT_EQ(nameless.open(nullptr), 0);
    EXPECT_STREQ(nameless.name(), "");
    EXPECT_EQ(nameless.lock(0), 0);
    EXPECT_EQ(nameless.unlock(), 0);
}

TEST(Log_Win32_Process_Mutex, TwoObjectsOfOneNameShareTheLockBetweenThreads) {
    Log_Win32_Process_Mutex first;
    Log_Win32_Process_Mutex second;
    ASSERT_EQ(first.open("Log_Mutex_test_shared"), 0);
    ASSERT_EQ(second.open("Log_Mutex_test_shared"), 0);
    ASSERT_EQ(first.lock(-1), 0);

    // Atomic because the waiter writes both flags while this thread reads them.
    std::atomic<bool> started{false};
    std::atomic<bool> owned{false};
    std::thread waiter([&] {
        started = true;
        if (second.lock(-1) == 0) {
            owned = true;
            second.unlock();
        }
    });
    // Without this wait the sleep could run out before the waiter has even started, and the check
    // on owned would prove nothing.
    while (!started) {
        std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(owned) << "the waiter took a lock the other thread holds";
    EXPECT_EQ(first.unlock(), 0);
    waiter.join();
    EXPECT_TRUE(owned);
}

// A wait whose time runs out ends like any other, with 0: the caller goes on without the lock,
// and its unlock takes nothing from the owner.
TEST(Log_Win32_Process_Mutex, ATimedOutWaitGivesZeroAndTakesNothing) {
    Log_Win32_Process_Mutex holder("Log_Mutex_test_timeout", true);
    Log_Win32_Process_Mutex other("Log_Mutex_test_timeout", true);
    ASSERT_EQ(holder.lock(-1), 0);
    for (const int timeout : {0, 25}) {
        EXPECT_EQ(on_other_thread([&] {
                      const int rc = other.lock(timeout);
                      other.unlock();
                      return rc;
                  }),
                  0)
            << timeout;
        EXPECT_TRUE(held_elsewhere("Log_Mutex_test_timeout"))
            << "still the holder's after a wait of " << timeout;
    }
    EXPECT_EQ(holder.unlock(), 0);
    EXPECT_FALSE(held_elsewhere("Log_Mutex_test_timeout"));
}

TEST(Log_Win32_Process_Mutex, OwnerThreadEndingWithoutUnlockLeavesTheLockToTheNextLocker) {
    Log_Win32_Process_Mutex lock("Log_Mutex_test_abandoned", true);
    EXPECT_EQ(on_other_thread([&] { return lock.lock(-1); }), 0); // ends holding it
    // A wait that ran out would also give 0, so the held_elsewhere check that follows is what
    // proves ownership. The limit keeps a stuck lock from hanging the test.
    EXPECT_EQ(lock.lock(1000), 0) << "an abandoned lock counts as taken";
    EXPECT_TRUE(held_elsewhere("Log_Mutex_test_abandoned")) << "and is owned by its new owner";
    EXPECT_EQ(lock.unlock(), 0);
}

TEST(Log_Win32_Process_Mutex, OwnerMayLockAgainAndOthersWaitForTheLastUnlock) {
    Log_Win32_Process_Mutex lock("Log_Mutex_test_recursive", true);
    constexpr int depth = 3;
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(lock.lock(0), 0) << "level " << i;
    }
    // Three locks need three unlocks: the probe must still find the lock held at 3, 2 and 1
    // levels.
    for (int held = depth; held > 0; --held) {
        EXPECT_TRUE(held_elsewhere("Log_Mutex_test_recursive")) << held << " levels held";
        lock.unlock();
    }
    EXPECT_EQ(on_other_thread([&] {
                  const int rc = lock.lock(0);
                  lock.unlock();
                  return rc;
              }),
              0);
}

TEST(Log_Win32_Process_Mutex, ReopenAndClose) {
    Log_Win32_Process_Mutex lock("Log_Mutex_test_first", true);
    Log_Win32_Process_Mutex watcher("Log_Mutex_test_second", true);
    // Opening an object that is already open moves it to the new name; no close is needed first.
    ASSERT_EQ(lock.open("Log_Mutex_test_second"), 0);
    EXPECT_STREQ(lock.name(), "Log_Mutex_test_second");
    ASSERT_EQ(lock.lock(-1), 0);
    EXPECT_TRUE(held_elsewhere(watcher.name())) << "reopened under the new name";
    lock.unlock();
    EXPECT_EQ(lock.close(0), 0);
    // A closed lock answers as one never opened does, and closing it a second time still gives 0.
    EXPECT_EQ(lock.lock(0), EBADF);
    EXPECT_EQ(lock.close(0), 0);
}

TEST(Log_Win32_Process_Mutex, LongNamesAreCutTo251Characters) {
    const std::string long_name(300, 'n');
    const std::string kept(251, 'n');
    Log_Win32_Process_Mutex cut(long_name.c_str(), true);
    EXPECT_EQ(std::strlen(cut.name()), 251u);
    EXPECT_EQ(cut.name(), kept);

    // Probing under the 251-character name shows that the cut applies to the system's lock and not
    // just to what name() returns.
    Log_Win32_Process_Mutex exact(kept.c_str(), true);
    ASSERT_EQ(cut.lock(-1), 0);
    EXPECT_TRUE(held_elsewhere(exact.name())) << "the cut name is the lock's name";
    cut.unlock();
}
