#include "platform/ProcessThreads.h"

#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

using quarvel::platform::processThreadCount;

namespace {

// A thread that runs until the object goes.
class ParkedThread {
public:
    ParkedThread()
        : m_thread([this] {
              std::unique_lock lock(m_mutex);
              m_started = true;
              m_changed.notify_all();
              m_changed.wait(lock, [this] { return m_release; });
          }) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_started; });
    }
    ~ParkedThread() {
        {
            const std::lock_guard lock(m_mutex);
            m_release = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    ParkedThread(const ParkedThread&) = delete;
    ParkedThread& operator=(const ParkedThread&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_started = false;
    bool m_release = false;
    std::thread m_thread;
};

} // namespace

// The host waits for the library's workers by this count: a thread started shows in it. Both
// counts are taken while every thread involved runs: a runtime may start a helper thread of its
// own with the first thread (ThreadSanitizer does), and how soon an ended thread leaves the list
// is the system's affair.
TEST(ProcessThreads, CountsAThreadWhileItRuns) {
    const ParkedThread first;
    const auto before = processThreadCount();
    ASSERT_TRUE(before);
    EXPECT_GE(*before, 2U);
    const ParkedThread second;
    const auto during = processThreadCount();
    ASSERT_TRUE(during);
    EXPECT_EQ(*during, *before + 1);
}
