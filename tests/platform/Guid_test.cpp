/*
 * Draws 1000 GUIDs and checks that none repeats and that each is marked as random.
 */
#include "platform/Guid.h"

#include <gtest/gtest.h>
#include <set>
#include <tuple>

using quarvel::platform::Guid;
using quarvel::platform::newGuid;

TEST(Guid, FreshGuidsDifferAndCarryVersionFourBits) {
    std::set<std::tuple<std::uint32_t, std::uint16_t, std::uint16_t, std::array<std::uint8_t, 8>>> seen;
    for (int i = 0; i < 1000; ++i) {
        const auto made = newGuid();
        ASSERT_TRUE(made);
        const Guid g = *made;
        // The top four bits hold the version: 0x4abc >> 12 is 4. The next check wants variant bits
        // 10.
        EXPECT_EQ(g.data3 >> 12, 4);
        EXPECT_EQ(g.data4[0] >> 6, 2);
        EXPECT_TRUE(seen.emplace(g.data1, g.data2, g.data3, g.data4).second) << "a GUID came twice";
    }
}
