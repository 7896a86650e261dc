#include "platform/InterruptListener.h"
#include "support/SystemCalls.h"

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
        const InterruptListener listener([&] {
            const std::lock_guard lock(mutex);
            ++count;
            where = std::this_thread::get_id();
            changed.notify_all();
        });
        ASSERT_TRUE(listener.listening());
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
