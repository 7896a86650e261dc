/*
 * Checks conversion between wide and locale-encoded text, and the output functions that take both
 * forms. ScopedLocale sets the locale a test converts under, and the expected bytes follow from
 * it: a u with diaeresis is two UTF-8 bytes under "C.UTF-8" and a question mark under "C".
 */
#include "platform/DebugOutput.h"
#include "platform/MessageBox.h"
#include "platform/StandardOutput.h"
#include "platform/WideText.h"
#include "support/ScopedLocale.h"

#include <clocale>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace quarvel::platform;

using quarvel::test::ScopedLocale;

TEST(WideText, Utf8LocaleRoundTrip) {
    ScopedLocale locale("C.UTF-8");
    ASSERT_TRUE(locale.ok());
    const std::wstring wide = L"Gr\u00fc\u00dfe \u20ac \U0001F600";
    // The literal is split because a hex escape takes in the hex digits after it, so the e would
    // become part of \x9f.
    const std::string bytes = "Gr\xc3\xbc\xc3\x9f"
                              "e \xe2\x82\xac \xf0\x9f\x98\x80";
    EXPECT_EQ(toMultibyte(wide), bytes);
    EXPECT_EQ(fromMultibyte(bytes), wide);
}

TEST(WideText, WhatTheLocaleCannotHoldIsMarkedNotDropped) {
    ScopedLocale locale("C");
    ASSERT_TRUE(locale.ok());
    EXPECT_EQ(toMultibyte(L"a\u00fcb\u20acc"), "a?b?c");
    ScopedLocale utf8("C.UTF-8");
    ASSERT_TRUE(utf8.ok());
    // A stray continuation byte and a cut character at the end: one replacement a byte.
    EXPECT_EQ(fromMultibyte("a\x80z\xe2\x82"), L"a\uFFFDz\uFFFD\uFFFD");
    EXPECT_EQ(fromMultibyte("a\x80z\xe2\x82", L'?'), L"a?z??");
    // Exactly, or not at all: the characters before the first one the locale cannot write.
    std::string out = "kept ";
    EXPECT_TRUE(appendMultibyteExactly(L"\u00fc", out));
    EXPECT_EQ(out, "kept \xc3\xbc");
    ScopedLocale c("C");
    ASSERT_TRUE(c.ok());
    out.clear();
    EXPECT_FALSE(appendMultibyteExactly(L"ab\u00fccd", out));
    EXPECT_EQ(out, "ab");
    // The explicit length keeps the NUL inside; a plain C string would end after the a.
    EXPECT_EQ(fromMultibyte(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));
    EXPECT_EQ(fromMultibyte(""), L"");
}

TEST(ConsoleDebuggerMessageBox, NarrowAndWideShareTheirStreams) {
    ScopedLocale locale("C.UTF-8");
    ASSERT_TRUE(locale.ok());
    testing::internal::CaptureStdout();
    // A C stream keeps the orientation of its first output, so mixing narrow and wide calls could
    // lose text; here it must arrive in call order.
    writeStandardOutput("narrow ");
    writeStandardOutput(L"wide \u00fc");
    writeStandardOutput(" again");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "narrow wide \xc3\xbc again");

    testing::internal::CaptureStderr();
    writeDebugOutput("debug\n");
    writeDebugOutput(L"\u00fc");
    EXPECT_EQ(showMessageBox("Caption", "text", MessageIcon::error), 1);
    // A text that already ends in a line feed gets no second one.
    EXPECT_EQ(showMessageBox(L"Logger", L"line\n", MessageIcon::information), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "debug\n\xc3\xbc[Caption] error: text\n[Logger] information: line\n");
}

} // namespace
