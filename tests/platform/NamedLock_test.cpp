/*
 * Checks NamedLock: handles with the same name share one lock, which belongs to a thread and
 * counts its levels. The tests cover waiting with and without a limit, handover, recursion, owners
 * that end without unlocking, and the life of a name. They go through waitFor, which turns a
 * result into one LockWait value, and onOtherThread, which supplies a second thread, because the
 * owning thread itself would just go one level deeper. Each test uses lock names of its own, so a
 * lock left held in one cannot disturb another.
 */
#include "platform/NamedLock.h"
#include "support/StressRounds.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

using quarvel::platform::NamedLock;

namespace {

// What one wait ended with, from the result and *abandoned; *error (when given) the code it failed with.
enum class LockWait { acquired, abandoned, timedOut, failed };

// The flag starts true, so lock() has to write it on every path: left alone, it would turn a plain
// success into abandoned, and a failure would trip the check that nothing was abandoned.
LockWait waitFor(NamedLock& lock, int timeoutMs, int* error = nullptr) {
    bool abandoned = true;
    const auto locked = lock.lock(timeoutMs, &abandoned);
    if (error != nullptr) {
        *error = locked ? 0 : locked.error().code;
    }
    if (locked) {
        return abandoned ? LockWait::abandoned : LockWait::acquired;
    }
    EXPECT_FALSE(abandoned);
    return locked.error().code == ETIMEDOUT ? LockWait::timedOut : LockWait::failed;
}

// Runs f on a thread of its own and waits for it.
template <class F> auto onOtherThread(F f) {
    // The join comes before the result is read, so no lock is needed around it. The thread has
    // ended by then, so an f that acquires a lock must also unlock it, or the next owner finds it
    // abandoned.
    decltype(f()) result{};
    std::thread([&] { result = f(); }).join();
    return result;
}

} // namespace

TEST(NamedLock, OneNameIsOneLockAndOtherNamesAreOthers) {
    NamedLock first("NamedLock_test_shared");
    NamedLock second("NamedLock_test_shared");
    NamedLock other("NamedLock_test_other");
    NamedLock unnamedA("");
    NamedLock unnamedB("");
    EXPECT_FALSE(first.joinedExisting());
    EXPECT_TRUE(second.joinedExisting());
    EXPECT_FALSE(other.joinedExisting());
    EXPECT_FALSE(unnamedB.joinedExisting());

    ASSERT_EQ(waitFor(first, -1), LockWait::acquired);
    ASSERT_EQ(waitFor(unnamedA, -1), LockWait::acquired);
    // With limit 0 a held lock is reported as timed out instead of waited for.
    EXPECT_EQ(onOtherThread([&] { return waitFor(second, 0); }), LockWait::timedOut);
    EXPECT_EQ(onOtherThread([&] {
                  const LockWait got = waitFor(other, 0);
                  static_cast<void>(other.unlock());
                  return got;
              }),
              LockWait::acquired);
    EXPECT_EQ(onOtherThread([&] {
                  const LockWait got = waitFor(unnamedB, 0);
                  static_cast<void>(unnamedB.unlock());
                  return got;
              }),
              LockWait::acquired);
    EXPECT_TRUE(first.unlock());
    EXPECT_TRUE(unnamedA.unlock());
}

TEST(NamedLock, WaiterWithoutLimitGetsTheLockWhenTheOwnerUnlocks) {
    NamedLock mine("NamedLock_test_contend");
    NamedLock theirs("NamedLock_test_contend");
    ASSERT_EQ(waitFor(mine, -1), LockWait::acquired);

    std::atomic<bool> waiting{false};
    std::atomic<bool> acquired{false};
    std::thread waiter([&] {
        waiting = true;
        if (waitFor(theirs, -1) == LockWait::acquired) {
            acquired = true;
            static_cast<void>(theirs.unlock());
        }
    });
    while (!waiting) {
        std::this_thread::yield();
    }
    // The waiting flag says only that the thread is about to lock. The pause gives it time to get
    // into the wait, or to set acquired should the lock wrongly let it in.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(acquired) << "the second thread got a lock the first one holds";
    EXPECT_TRUE(mine.unlock());
    waiter.join();
    EXPECT_TRUE(acquired);
}

TEST(NamedLock, TimedWaiterGetsTheLockWhenTheOwnerUnlocksInTime) {
    NamedLock mine("NamedLock_test_timed_handover");
    NamedLock theirs("NamedLock_test_timed_handover");
    ASSERT_EQ(waitFor(mine, -1), LockWait::acquired);
    std::atomic<bool> waiting{false};
    std::thread waiter([&] {
        waiting = true;
        // A minute is far more than the handover takes, so a timeout here would mean that the
        // unlock did not wake the waiter.
        EXPECT_EQ(waitFor(theirs, 60000), LockWait::acquired);
        EXPECT_TRUE(theirs.unlock());
    });
    while (!waiting) {
        std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20)); // long enough to be asleep
    EXPECT_TRUE(mine.unlock());
    waiter.join();
}

// Many threads taking turns, some holding long enough that the others go to sleep, some waiting
// with a limit, some locking twice: one owner at a time, and nobody is left asleep.
TEST(NamedLock, ThreadsTakeTurnsOneAtATime) {
    constexpr int kThreads = 8;
    const int kRounds = quarvel::test::stressRounds(3000);
    NamedLock lock("NamedLock_test_turns");
    std::atomic<bool> inside{false};
    long counter = 0; // guarded by the lock alone
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            NamedLock mine("NamedLock_test_turns");
            for (int i = 0; i < kRounds; ++i) {
                // The sum i + t spreads the variants over the threads: at 6 a round is timed, at
                // 10 it locks twice, at 15 it does both.
                const bool timed = (i + t) % 3 == 0;
                const bool twice = (i + t) % 5 == 0;
                ASSERT_EQ(waitFor(mine, timed ? 60000 : -1), LockWait::acquired);
                if (twice) {
                    ASSERT_EQ(waitFor(mine, 0), LockWait::acquired);
                }
                // exchange returns the value before it, so true means that another thread is still
                // between its lock and unlock.
                EXPECT_FALSE(inside.exchange(true)) << "two owners at once";
                ++counter;
                // Thread 3 sleeps while holding the lock in rounds 3, 503, 1003 and so on, long
                // enough for others to stop spinning and sleep.
                if (i % 500 == t) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                // Must come before the last unlock, or the next owner could still read true and
                // report two owners.
                inside = false;
                if (twice) {
                    ASSERT_TRUE(mine.unlock());
                }
                ASSERT_TRUE(mine.unlock());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // counter is a plain long, so two owners at once could lose an increment. With 3000 rounds, 8
    // threads must reach 24000.
    EXPECT_EQ(counter, long{kThreads} * kRounds);
}

TEST(NamedLock, OwnerLocksRecursivelyAndReleasesAfterAsManyUnlocks) {
    NamedLock lock("NamedLock_test_recursive");
    ASSERT_EQ(waitFor(lock, -1), LockWait::acquired);
    ASSERT_EQ(waitFor(lock, 0), LockWait::acquired);
    ASSERT_EQ(waitFor(lock, 10), LockWait::acquired);
    // Three levels are held. The other thread is turned away at 3, 2 and 1, and gets the lock only
    // after the third unlock.
    for (int held = 3; held > 0; --held) {
        EXPECT_EQ(onOtherThread([&] { return waitFor(lock, 0); }), LockWait::timedOut)
            << held << " levels held";
        EXPECT_TRUE(lock.unlock());
    }
    EXPECT_EQ(onOtherThread([&] {
                  const LockWait got = waitFor(lock, 0);
                  static_cast<void>(lock.unlock());
                  return got;
              }),
              LockWait::acquired);
}

TEST(NamedLock, TimedWaitOnAHeldLockTimesOutWithoutOwning) {
    NamedLock lock("NamedLock_test_timeout");
    ASSERT_EQ(waitFor(lock, -1), LockWait::acquired);
    const auto [wait, error, unlocked] = onOtherThread([&] {
        int code = 0;
        const LockWait got = waitFor(lock, 30, &code);
        // Unlocking is tried on the very thread that timed out, because ownership goes by thread;
        // the test's own thread would succeed.
        return std::tuple(got, code, lock.unlock().has_value());
    });
    EXPECT_EQ(wait, LockWait::timedOut);
    EXPECT_EQ(error, ETIMEDOUT);
    EXPECT_FALSE(unlocked) << "a timed-out waiter must not own the lock";
    EXPECT_TRUE(lock.unlock());
}

TEST(NamedLock, OwnerThreadThatEndsWithoutUnlockingAbandonsTheLock) {
    NamedLock lock("NamedLock_test_abandon");
    std::thread([&] {
        waitFor(lock, -1);
        waitFor(lock, -1); // two levels, neither given back
    }).join();
    // Taking over starts a fresh count of one level. The next lock makes it two, so two unlocks
    // succeed and the third fails, whatever the ended thread had held.
    EXPECT_EQ(waitFor(lock, -1), LockWait::abandoned);
    EXPECT_EQ(waitFor(lock, 0), LockWait::acquired) << "a taken-over lock counts recursively like any other";
    EXPECT_TRUE(lock.unlock());
    EXPECT_TRUE(lock.unlock());
    EXPECT_FALSE(lock.unlock()) << "one level per lock, the abandoned levels included none";
    EXPECT_EQ(waitFor(lock, 0), LockWait::acquired) << "abandonment is reported once";
    EXPECT_TRUE(lock.unlock());
}

TEST(NamedLock, WaiterIsWokenWhenTheOwnerThreadEnds) {
    NamedLock lock("NamedLock_test_abandon_wakes");
    std::atomic<bool> locked{false};
    std::atomic<bool> release{false};
    std::thread owner([&] {
        waitFor(lock, -1);
        locked = true;
        while (!release) {
            std::this_thread::yield();
        }
    });
    while (!locked) {
        std::this_thread::yield();
    }
    std::thread waiter([&] {
        EXPECT_EQ(waitFor(lock, -1), LockWait::abandoned);
        static_cast<void>(lock.unlock());
    });
    // Gives the waiter time to fall asleep while the owner still runs, so that the end of the
    // owner thread has to wake it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    release = true;
    owner.join();
    waiter.join();
}

TEST(NamedLock, OnlyTheOwnerCanUnlock) {
    NamedLock lock("NamedLock_test_not_owner");
    const auto notOwner = lock.unlock();
    ASSERT_FALSE(notOwner);
    EXPECT_EQ(notOwner.error().code, EPERM);
    ASSERT_EQ(waitFor(lock, -1), LockWait::acquired);
    // The refused unlock must also leave the level in place, which the owner's successful unlock
    // afterwards shows.
    EXPECT_FALSE(onOtherThread([&] { return lock.unlock(); }));
    EXPECT_TRUE(lock.unlock());
}

TEST(NamedLock, NameIsForgottenWhenNothingRefersToItAnyMore) {
    {
        NamedLock first("NamedLock_test_forgotten");
        EXPECT_FALSE(first.joinedExisting());
    }
    NamedLock again("NamedLock_test_forgotten");
    // The inner block destroyed the only handle while the lock was free, so the same name starts
    // anew.
    EXPECT_FALSE(again.joinedExisting());
}

TEST(NamedLock, HeldLockOutlivesItsLastHandleUntilTheOwnerUnlocks) {
    std::optional<NamedLock> handle(std::in_place, "NamedLock_test_outlives");
    ASSERT_EQ(waitFor(*handle, -1), LockWait::acquired);
    NamedLock later("NamedLock_test_outlives");
    // Destroys the handle that took the lock. The name lives on through later, and the hold stays
    // with this thread, so another thread still times out.
    handle.reset();
    EXPECT_EQ(onOtherThread([&] { return waitFor(later, 0); }), LockWait::timedOut);
    EXPECT_TRUE(later.unlock()) << "the owner gives it back through any handle of the name";
}

TEST(NamedLock, MovedFromLockReportsFailure) {
    NamedLock lock("NamedLock_test_moved");
    NamedLock moved(std::move(lock));
    int error = 0;
    // A moved-from handle must fail at once with EBADF, neither blocking nor touching the lock,
    // which moved can then take.
    EXPECT_EQ(waitFor(lock, 0, &error), LockWait::failed); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(error, EBADF);
    EXPECT_EQ(waitFor(moved, 0), LockWait::acquired);
    EXPECT_TRUE(moved.unlock());
}

// EXPECT_EXIT runs the block in a child process, so its exit code is what carries the verdict.
TEST(NamedLock, UsableFromDestructorsThatRunAtExit) {
    // Process-long objects may lock while the process ends, after the main thread's own
    // bookkeeping has been destroyed.
    EXPECT_EXIT(
        {
            NamedLock early("NamedLock_test_at_exit");
            waitFor(early, -1);
            static_cast<void>(early.unlock());
            static struct AtExit {
                NamedLock lock{"NamedLock_test_at_exit"};
                // std::exit destroys the calling thread's thread_local objects before static ones,
                // so this destructor locks when those are already gone. It takes two levels and
                // gives both back, so counting is tried as well.
                ~AtExit() {
                    if (waitFor(lock, -1) != LockWait::acquired || waitFor(lock, 0) != LockWait::acquired ||
                        !lock.unlock() || !lock.unlock()) {
                        // Ends the child at once with 5 instead of 0, which makes the expected
                        // exit code fail.
                        std::_Exit(5);
                    }
                }
            } atExit;
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
