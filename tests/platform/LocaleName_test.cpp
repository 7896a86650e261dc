/*
 * Checks how locale names are translated: .ACP and .OCP become the empty name, by which
 * setlocale() takes the environment's locale, .UTF8 becomes C.UTF-8, and the other names tried
 * pass unchanged.
 */
#include "platform/LocaleName.h"

#include <gtest/gtest.h>

namespace {

TEST(LocaleName, SystemCodePageNamesSelectTheEnvironmentsLocale) {
    EXPECT_EQ(quarvel::platform::nativeLocaleName(".ACP"), "");
    EXPECT_EQ(quarvel::platform::nativeLocaleName(".OCP"), "");
    EXPECT_EQ(quarvel::platform::nativeLocaleName(".UTF8"), "C.UTF-8");
    EXPECT_EQ(quarvel::platform::nativeLocaleName("C"), "C");
    EXPECT_EQ(quarvel::platform::nativeLocaleName("de_DE.UTF-8"), "de_DE.UTF-8");
    EXPECT_EQ(quarvel::platform::nativeLocaleName(".acp"), ".acp"); // exact names only
}

} // namespace
