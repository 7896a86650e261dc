// The command-line host under a single-byte locale, with non-ASCII letters in the drive table and in
// the paths.
#include "CliTest.h"
#include "support/SingleByteLocale.h"

#include <gmock/gmock.h>

namespace quarvel::test {
namespace {

using ::testing::HasSubstr;

using LocaleCommands = CliTest;

TEST_F(LocaleCommands, ScanIsolateAndListKeepToAsciiDriveLetters) {
    const auto& locale = singleByteLocale();
    if (!locale) {
        GTEST_SKIP() << "localedef could not build en_US.ISO-8859-1";
    }
    const auto infected = file("caf\xe9/\xc9t\xe9.bin", kHashedText);
    CliOptions options;
    options.env = {"LOCPATH=" + singleByteLocalePath(), "LC_ALL=" + *locale,
                   "QUARVEL_DRIVES=\xe9=" + root().string() + ";\xc0=/;Q=" + root().string()};

    // Letters of the locale are no drive letters: the commands refuse such entries by name.
    const auto refused = runCli({"scan", infected}, options);
    EXPECT_EQ(refused.exitStatus, 2) << refused.err;
    EXPECT_THAT(refused.err, HasSubstr("QUARVEL_DRIVES: '\xe9=" + root().string() + "' is not LETTER=DIR"));
    EXPECT_THAT(refused.err, HasSubstr("QUARVEL_DRIVES: '\xc0=/' is not LETTER=DIR"));

    options.env.back() = "QUARVEL_DRIVES=Q=" + root().string();
    const auto scan = runCli({"scan", infected}, options);
    EXPECT_EQ(scan.exitStatus, 1) << scan.err;
    EXPECT_THAT(scan.out, HasSubstr(infected + ": " + kHashedName));

    const auto isolate = runCli({"isolate", infected}, options);
    EXPECT_EQ(isolate.exitStatus, 0) << isolate.err;
    const auto list = runCli({"list", "Q"}, options);
    EXPECT_EQ(list.exitStatus, 0) << list.err;
    EXPECT_THAT(list.out, HasSubstr("  " + infected + "\n"));
    const auto json = runCli({"list", "--json", "Q"}, options);
    EXPECT_THAT(
        json.out,
        HasSubstr("\"path_hex\":\"513a5c636166e95cc974e92e62696e\"")); // the recorded path, byte for byte
    const auto notADrive = runCli({"list", "\xe9"}, options);
    EXPECT_EQ(notADrive.exitStatus, 2) << notADrive.err;
}

} // namespace
} // namespace quarvel::test
