// The drive table and path conversion under a single-byte locale, where the C library counts
// bytes above 127 as letters: drive letters stay the 26 ASCII ones.
#include "platform/Drives.h"
#include "support/ScopedEnv.h"
#include "support/SingleByteLocale.h"

#include <cctype>
#include <gtest/gtest.h>

using namespace quarvel::platform;

TEST(DrivesUnderASingleByteLocale, OnlyAsciiLettersNameDrives) {
    quarvel::test::ScopedSingleByteLocale locale;
    if (!locale.active()) {
        GTEST_SKIP() << "localedef could not build en_US.ISO-8859-1";
    }
    ASSERT_NE(std::isalpha(0xE9), 0); // the C library's letters now include é
    quarvel::test::ScopedEnv drives("QUARVEL_DRIVES", "\xe9=/e-acute;\xc0=/a-grave;\xff=/y;C=/srv/c;\xdf=/s");

    for (const char letter : {'\xe9', '\xc0', '\xff', '\xdf', '\xc9', '\x80'}) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(letter)));
        const std::string text = std::string(1, letter) + ":\\x";
        EXPECT_FALSE(isDriveForm(text));
        EXPECT_EQ(driveRoot(letter), std::nullopt);
        EXPECT_EQ(toNativePath(text), text); // not a drive form: a native name, used unchanged
    }
    EXPECT_EQ(driveRoot('c'), "/srv/c");
    EXPECT_EQ(driveRoot('Z'), "/");
    for (const char letter : {'A', 'B', 'D', 'Y'}) {
        EXPECT_EQ(driveRoot(letter), std::nullopt) << letter;
    }
    EXPECT_EQ(toNativePath("c:\\caf\xe9\\\xc9t\xe9.txt"), "/srv/c/caf\xe9/\xc9t\xe9.txt");
    EXPECT_EQ(toDriveForm("/srv/c/caf\xe9/\xc9t\xe9.txt"), "C:\\caf\xe9\\\xc9t\xe9.txt");
    EXPECT_EQ(toDriveForm("/e-acute/x"), "Z:\\e-acute\\x");
    EXPECT_EQ(joinPath("C:\\caf\xe9", "\xe9"), "C:\\caf\xe9\\\xe9");
}
