#include "Log_Lock_Probe.h"
#include "log/Log_Lock_Guard.h"
#include "log/Log_Win32_Process_Mutex.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {

// Records what the guard asks of its lock; lock() answers with `answer`.
class Recording_Mutex : public Log_Mutex {
public:
    int open(const char*) override { return 0; }
    int close(int) override { return 0; }
    int lock(int timeout_ms) override {
        ++locks;
        last_timeout = timeout_ms;
        return answer;
    }
    int unlock() override {
        ++unlocks;
        return 0;
    }
    const char* name() const override { return ""; }

    int answer = 0;
    int locks = 0;
    int unlocks = 0;
    int last_timeout = 0;
};

} // namespace

TEST(Log_Lock_Guard, HoldsTheLockForItsScope) {
    Log_Win32_Process_Mutex mutex("Log_Lock_Guard_test", true);
    {
        Log_Lock_Guard guard(&mutex);
        EXPECT_TRUE(log_test::held_elsewhere(mutex.name()));
        Log_Lock_Guard nested(&mutex); // the holder may guard again
    }
    EXPECT_FALSE(log_test::held_elsewhere(mutex.name()));
}

TEST(Log_Lock_Guard, WaitsWithoutLimitAndGivesBackOnlyWhatItTook) {
    Recording_Mutex taken;
    { Log_Lock_Guard guard(&taken); }
    EXPECT_EQ(taken.locks, 1);
    EXPECT_EQ(taken.last_timeout, -1);
    EXPECT_EQ(taken.unlocks, 1);

    Recording_Mutex refused;
    refused.answer = EBADF;
    { Log_Lock_Guard guard(&refused); }
    EXPECT_EQ(refused.locks, 1);
    EXPECT_EQ(refused.unlocks, 0) << "a failed wait owns nothing to release";
}

// Without a lock the guarded work runs unserialised: a null guard waits for nothing, even
// nested in a held one, and leaves that one to give back only what it took.
TEST(Log_Lock_Guard, NullLockDoesNothing) {
    Recording_Mutex outer;
    bool ran = false;
    {
        Log_Lock_Guard held(&outer);
        Log_Lock_Guard none(nullptr);
        ran = true;
    }
    EXPECT_TRUE(ran);
    EXPECT_EQ(outer.locks, 1);
    EXPECT_EQ(outer.unlocks, 1);
}
