/*
 * Checks localTime: seconds since 1970 become calendar fields in the zone TZ names, times too far
 * off fail with EOVERFLOW, and threads converting at once do not mix results. Tests that depend on
 * the zone hold a TimeZone, since TZ and the C library's reading of it are shared by the whole
 * process.
 */
#include "platform/LocalTime.h"
#include "support/ScopedEnv.h"
#include "support/StressRounds.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// The process's time zone for one test; the one there was afterwards.
class TimeZone {
public:
    void use(const char* zone) const {
        m_zone.set(zone);
        ::tzset();
    }
    // The body runs while m_zone still exists, so the old value is back in TZ before tzset rereads
    // it.
    ~TimeZone() {
        m_zone.set(m_zone.previous());
        ::tzset();
    }

private:
    quarvel::test::ScopedEnv m_zone{"TZ", std::nullopt};
};

TEST(LocalTime, FollowsTheProcessTimeZone) {
    const TimeZone zone;
    struct Row {
        const char* zone;
        std::int64_t seconds;
        int year, month, day, hour, minute;
    };
    // POSIX zone texts count hours west of Greenwich: EST5 turns second 0 into 19:00 the day
    // before, and IST-5:30 lies east, so 04:26 becomes 09:56.
    const Row rows[] = {
        {"UTC0", 0, 1970, 1, 1, 0, 0},
        {"EST5", 0, 1969, 12, 31, 19, 0},
        {"UTC0", 1798000000, 2026, 12, 23, 4, 26},
        {"IST-5:30", 1798000000, 2026, 12, 23, 9, 56},
    };
    for (const auto& row : rows) {
        zone.use(row.zone);
        std::tm out{};
        ASSERT_TRUE(quarvel::platform::localTime(row.seconds, out)) << row.zone;
        EXPECT_EQ(out.tm_year + 1900, row.year) << row.zone;
        EXPECT_EQ(out.tm_mon + 1, row.month) << row.zone;
        EXPECT_EQ(out.tm_mday, row.day) << row.zone;
        EXPECT_EQ(out.tm_hour, row.hour) << row.zone;
        EXPECT_EQ(out.tm_min, row.minute) << row.zone;
    }
}

TEST(LocalTime, UnrepresentableTimeFails) {
    std::tm out{};
    out.tm_year = 5;
    for (const std::int64_t seconds : {INT64_MAX, std::int64_t{1} << 62}) {
        // Made nonzero before each call, so the 0 expected below can only come from the failed
        // call clearing the result.
        out.tm_year = 5;
        const auto converted = quarvel::platform::localTime(seconds, out);
        ASSERT_FALSE(converted) << seconds;
        EXPECT_EQ(converted.error().code, EOVERFLOW) << seconds;
        EXPECT_EQ(out.tm_year, 0) << seconds;
    }
}

// Threads converting different times at once each get their own result.
TEST(LocalTime, SafeOnManyThreads) {
    const TimeZone zone;
    zone.use("UTC0");
    std::vector<std::thread> threads;
    std::vector<int> hours(8, -1);
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([i, &hours] {
            for (int n = 0, rounds = quarvel::test::stressRounds(1000); n < rounds; ++n) {
                std::tm out{};
                // In UTC, i * 3600 is hour i of the first day, so 10800 must give 3. A thread that
                // sees another hour returns early and leaves its -1 for the final check.
                static_cast<void>(quarvel::platform::localTime(i * 3600, out));
                if (out.tm_hour != i) {
                    return;
                }
            }
            hours[i] = i;
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(hours[i], i);
    }
}

} // namespace
