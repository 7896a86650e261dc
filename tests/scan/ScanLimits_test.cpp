/*
 * Checks how size texts are parsed and how two environment variables become scan limits. The first
 * test runs parseSizeText over a table of texts. The second reads the limits with both variables
 * unset, then sets them in two further scopes and compares what comes back with fixed values or
 * with that first reading.
 */
#include "scan/ScanLimits.h"
#include "support/ScopedEnv.h"

#include <clamav.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

using quarvel::scan::parseSizeText;
using quarvel::test::ScopedEnv;

TEST(ScanLimits, SizesAreBytesOrKMGInPowersOf1024) {
    const struct {
        const char* text;
        // An empty optional means the text is refused. 8589934592 is 2^33, and shifted left by 30
        // it gives 2^63, one above the signed 64-bit maximum.
        std::optional<std::uint64_t> bytes;
    } cases[] = {
        {"0", 0},
        {"150", 150},
        {"1k", 1024},
        {"100M", 100u << 20},
        {"2g", std::uint64_t{2} << 30},
        {"8589934591G", std::uint64_t{8589934591} << 30}, // the most that fits in a signed 64-bit number
        {"8589934592G", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"M", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 M", std::nullopt},
        {"1MB", std::nullopt},
        {"1.5M", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseSizeText(c.text), c.bytes) << '"' << c.text << '"';
    }
}

// The variables reach a real engine; what is unset or malformed keeps the engine library's own value.
TEST(ScanLimits, TheEnvironmentSetsTheEnginesLimits) {
    // libclamav must be initialised before an engine is made.
    cl_init(CL_INIT_DEFAULT);
    // Both variables are removed for this reading, so a value in the caller's environment cannot
    // become the baseline.
    const auto defaults = [] {
        ScopedEnv file(quarvel::scan::kMaxFileSizeVariable, std::nullopt);
        ScopedEnv scan(quarvel::scan::kMaxScanSizeVariable, std::nullopt);
        return quarvel::scan::configuredScanLimits();
    }();
    // The baseline must not be zero, or the "0" case below could not be told from a fallback.
    EXPECT_GT(defaults.maxFileSize, 0u);
    EXPECT_GT(defaults.maxScanSize, 0u);

    {
        ScopedEnv file(quarvel::scan::kMaxFileSizeVariable, "200M");
        ScopedEnv scan(quarvel::scan::kMaxScanSizeVariable, "0");
        const auto limits = quarvel::scan::configuredScanLimits();
        EXPECT_EQ(limits.maxFileSize, 200u << 20);
        EXPECT_EQ(limits.maxScanSize, 0u);
    }
    {
        ScopedEnv file(quarvel::scan::kMaxFileSizeVariable, "lots");
        ScopedEnv scan(quarvel::scan::kMaxScanSizeVariable, "");
        const auto limits = quarvel::scan::configuredScanLimits();
        EXPECT_EQ(limits.maxFileSize, defaults.maxFileSize);
        EXPECT_EQ(limits.maxScanSize, defaults.maxScanSize);
    }
}

} // namespace
