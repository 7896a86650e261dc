#include "platform/InterruptListener.h"
#include "support/SystemCalls.h"

#include <cerrno>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using quarvel::platform::InterruptListener;

// Each Ctrl-C runs the callback once, on the listener's thread and not where it came in; the
// listener's end stops that thread.
TEST(InterruptListener, EachInterruptRunsTheCallbackOnceOnItsOwnThread) {
    quarvel::test::takeInterruptsAgain();
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
    std::thread::id where;
    {
        const auto listener = InterruptListener::start([&] {
            const std::lock_guard lock(mutex);
            ++count;
            where = std::this_thread::get_id();
            changed.notify_all();
        });
        ASSERT_TRUE(listener && listener->listening()) << "error " << (listener ? 0 : listener.error().code);
        // One at a time: interrupts that arrive together may be taken as one.
        for (int sent = 1; sent <= 3; ++sent) {
            if (!quarvel::test::interruptProcess()) {
                GTEST_SKIP() << "no console to send Ctrl-C to";
            }
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return count == sent; });
        }
    }
    EXPECT_EQ(count, 3);
    EXPECT_NE(where, std::this_thread::get_id());
}

// One listener at a time: a second is refused with EBUSY, without throwing, while the first
// lives, and starts once the first has gone.
TEST(InterruptListener, ASecondIsRefusedWhileTheFirstLives) {
    quarvel::test::takeInterruptsAgain();
    {
        const auto first = InterruptListener::start([] {});
        ASSERT_TRUE(first && first->listening()) << "error " << (first ? 0 : first.error().code);
        const auto second = InterruptListener::start([] {});
        ASSERT_FALSE(second);
        EXPECT_EQ(second.error().code, EBUSY);
    }
    const auto again = InterruptListener::start([] {});
    EXPECT_TRUE(again && again->listening()) << "error " << (again ? 0 : again.error().code);
}

// A Ctrl-C after the listener has gone does not end the process, and a listener started later
// gets the Ctrl-Cs sent to it.
TEST(InterruptListener, AnInterruptAfterTheListenerHasGoneLeavesTheProcess) {
    quarvel::test::takeInterruptsAgain();
    {
        const auto gone = InterruptListener::start([] {});
        ASSERT_TRUE(gone && gone->listening()) << "error " << (gone ? 0 : gone.error().code);
    }
    if (!quarvel::test::interruptProcess()) {
        GTEST_SKIP() << "no console to send Ctrl-C to";
    }
    std::mutex mutex;
    std::condition_variable changed;
    int count = 0;
    const auto later = InterruptListener::start([&] {
        const std::lock_guard lock(mutex);
        ++count;
        changed.notify_all();
    });
    ASSERT_TRUE(later && later->listening()) << "error " << (later ? 0 : later.error().code);
    ASSERT_TRUE(quarvel::test::interruptProcess());
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return count >= 1; });
}
