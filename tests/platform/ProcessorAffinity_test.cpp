/*
 * These tests set the affinity of the whole process and read the result back from the kernel
 * rather than from the tested call. affinityOfEveryThread takes a snapshot of thread ids and
 * masks, while IdleThreads keeps extra threads alive so that there is more than the calling thread
 * to look at. One test expects the same new mask everywhere, the other expects the snapshot to
 * stay equal after refused masks.
 */
#include "platform/ProcessorAffinity.h"

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <sched.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using quarvel::platform::setProcessAffinityMask;

// The processors each thread of the process may run on, as a mask.
std::map<pid_t, std::uint64_t> affinityOfEveryThread() {
    std::map<pid_t, std::uint64_t> masks;
    DIR* dir = ::opendir("/proc/self/task");
    while (const dirent* entry = dir != nullptr ? ::readdir(dir) : nullptr) {
        const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
        cpu_set_t set;
        // The entries "." and ".." become 0 through atoi and are skipped here, since
        // sched_getaffinity would take 0 as the calling thread. A thread that ended after it was
        // listed fails the call and is left out.
        if (tid <= 0 || ::sched_getaffinity(tid, sizeof set, &set) != 0) {
            continue;
        }
        std::uint64_t mask = 0;
        for (unsigned cpu = 0; cpu < 64; ++cpu) {
            mask |= CPU_ISSET(cpu, &set) ? std::uint64_t{1} << cpu : 0;
        }
        masks[tid] = mask;
    }
    if (dir != nullptr) {
        ::closedir(dir);
    }
    return masks;
}

// Threads that exist before the call and wait until the test lets them go.
class IdleThreads {
public:
    explicit IdleThreads(int count) {
        for (int i = 0; i < count; ++i) {
            m_threads.emplace_back([this] {
                std::unique_lock lock(m_mutex);
                ++m_started;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_release; });
            });
        }
        std::unique_lock lock(m_mutex);
        // Returning only once every thread has counted itself in means all of them are running
        // when the test takes its snapshot.
        m_changed.wait(lock, [&] { return m_started == count; });
    }
    ~IdleThreads() {
        {
            std::lock_guard lock(m_mutex);
            m_release = true;
        }
        m_changed.notify_all();
        for (auto& thread : m_threads) {
            // Destroying a std::thread that is still joinable ends the process, so each is joined
            // first.
            thread.join();
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_started = 0;
    bool m_release = false;
    std::vector<std::thread> m_threads;
};

TEST(ProcessorAffinity, PinsEveryThreadOfTheProcess) {
    // Mask 0x8 is bit 3, the fourth processor, hence at least four online.
    if (::sysconf(_SC_NPROCESSORS_ONLN) < 4) {
        GTEST_SKIP() << "needs logical processor 3";
    }
    IdleThreads others(3);
    // Three idle threads and this one make four; an empty snapshot would let the loop below pass
    // without checking anything.
    ASSERT_GE(affinityOfEveryThread().size(), 4u);

    ASSERT_TRUE(setProcessAffinityMask(0x8));

    for (const auto& [tid, mask] : affinityOfEveryThread()) {
        EXPECT_EQ(mask, 0x8u) << "thread " << tid;
    }
    std::uint64_t later = 0;
    std::thread([&] { later = affinityOfEveryThread().at(static_cast<pid_t>(::gettid())); }).join();
    EXPECT_EQ(later, 0x8u) << "a thread started afterwards";
}

TEST(ProcessorAffinity, RefusesProcessorsTheMachineLacksAndChangesNothing) {
    IdleThreads others(2);
    const auto before = affinityOfEveryThread();
    const long processors = ::sysconf(_SC_NPROCESSORS_CONF);
    ASSERT_GT(processors, 0);
    ASSERT_LT(processors, 63);

    // Processors count from 0, so this bit is one past the last: with 4 configured it is 0x10, and
    // the mixed mask is 0x11. The bound above keeps it apart from bit 63.
    const std::uint64_t missing = std::uint64_t{1} << processors;
    for (const std::uint64_t mask : {std::uint64_t{0}, missing, missing | 0x1, std::uint64_t{1} << 63}) {
        const auto refused = setProcessAffinityMask(mask);
        ASSERT_FALSE(refused) << "mask " << std::hex << mask;
        EXPECT_EQ(refused.error().code, EINVAL) << "mask " << std::hex << mask;
        EXPECT_EQ(affinityOfEveryThread(), before) << "mask " << std::hex << mask;
    }
}

} // namespace
