/*
 * Compares log_option_number with strtolInC, which takes its answers from the C library. Both
 * tests walk kTexts, once in the starting locale and once under a single-byte one, so a text added
 * there is checked twice.
 */
#include "log/Log_Options.h"
#include "support/SingleByteLocale.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

// What a 32-bit strtol with base 0 gives in the "C" locale.
std::int32_t strtolInC(const char* text) {
    const long long value = std::strtoll(text, nullptr, 0);
    // Clamping imitates a 32-bit strtol: 2147483648 becomes 2147483647 instead of wrapping, and a
    // text beyond 64 bits, which strtoll already saturates, comes down the same way.
    return static_cast<std::int32_t>(std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

// The \xa0 and the 5 after it are separate literals because a hex escape would otherwise take the
// digit in.
const char* const kTexts[] = {
    "",
    "0",
    "12",
    "  12abc",
    "\t\n\v\f\r7",
    "+5",
    "-5",
    "--5",
    "+-5",
    "- 5",
    "0x10",
    "0X1f",
    "0x",
    "0xg",
    "0x-1",
    "010",
    "08",
    "0009",
    "-010",
    "-0x10",
    "2147483647",
    "2147483648",
    "-2147483648",
    "-2147483649",
    "99999999999",
    "-99999999999",
    "18446744073709551616",
    "0xffffffffffffffffff",
    "abc",
    " ",
    "1e3",
    "\xa0"
    "5",
    "\xb2",
    "\xe9",
    "5\xe9",
    "\xbd",
};

} // namespace

TEST(LogOptionNumber, ReadsAsStrtolDoesInTheCLocale) {
    ASSERT_EQ(log_option_number(nullptr), 0);
    for (const char* text : kTexts) {
        EXPECT_EQ(log_option_number(text), strtolInC(text)) << '"' << text << '"';
    }
}

TEST(LogOptionNumber, AndSoUnderASingleByteLocale) {
    std::vector<std::int32_t> expected;
    for (const char* text : kTexts) {
        // Computed before the locale changes, since strtoll's idea of a blank follows the current
        // locale.
        expected.push_back(strtolInC(text));
    }
    quarvel::test::ScopedSingleByteLocale locale;
    if (!locale.active()) {
        GTEST_SKIP() << "localedef could not build en_US.ISO-8859-1";
    }
    for (std::size_t i = 0; i < std::size(kTexts); ++i) {
        EXPECT_EQ(log_option_number(kTexts[i]), expected[i]) << '"' << kTexts[i] << '"';
    }
}
