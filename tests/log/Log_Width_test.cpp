#include "Log_Test_Locale.h"
#include "log/Log_Width.h"
#include "support/ScopedLocale.h"

#include <clocale>
#include <gtest/gtest.h>

namespace {

using quarvel::test::ScopedLocale;

TEST(Log_Width, ConvertsUnderTheCurrentLocale) {
    const log_test::Sample_Locale& sample = log_test::sample_locale();
    ScopedLocale locale(sample.name);
    ASSERT_TRUE(locale.ok());
    EXPECT_EQ(log_to_wide(sample.bytes), sample.text);
    EXPECT_EQ(log_to_narrow(sample.text), sample.bytes);
    EXPECT_EQ(log_to_wide(""), L"");
    EXPECT_EQ(log_to_wide(nullptr), L"");
    EXPECT_EQ(log_to_narrow(nullptr), "");
}

// What the locale cannot convert becomes '?' and the rest of the text survives.
TEST(Log_Width, UnconvertibleCharactersBecomeQuestionMarks) {
    {
        ScopedLocale locale("C.UTF-8");
        EXPECT_EQ(log_to_wide("a\xFF"
                              "b\xE2\x82"),
                  L"a?b??"); // a stray byte, then a cut sequence
    }
    ScopedLocale locale("C");
    EXPECT_EQ(log_to_wide("caf\xC3\xA9."), L"caf??.");
    EXPECT_EQ(log_to_narrow(L"caf\u00E9!"), "caf?!");
}

} // namespace
