#include "platform/Environment.h"
#include "support/ScopedEnv.h"

#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

using quarvel::platform::setEnvironment;

// What the library's init reads with getenv is what the host set, a value set twice the last one.
TEST(Environment, GetenvReadsWhatWasSetLastValueWins) {
    const quarvel::test::ScopedEnv scope("QUARVEL_TEST_ENVIRONMENT", std::nullopt);
    for (const char* value : {"C:\\signatures dir", "150000000", "x=y"}) {
        ASSERT_TRUE(setEnvironment("QUARVEL_TEST_ENVIRONMENT", value)) << value;
        const char* read = std::getenv("QUARVEL_TEST_ENVIRONMENT");
        ASSERT_NE(read, nullptr) << value;
        EXPECT_EQ(std::string(read), value);
    }
}

TEST(Environment, NamesTheSystemRefusesFailWithTheReason) {
    for (const char* name : {"", "A=B"}) {
        const auto set = setEnvironment(name, "1");
        ASSERT_FALSE(set) << '"' << name << '"';
        EXPECT_EQ(set.error().code, EINVAL) << '"' << name << '"';
    }
    EXPECT_EQ(std::getenv("A"), nullptr);
}
