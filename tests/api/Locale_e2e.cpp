// The library under a single-byte host locale. init's logger applies the host's locale (".ACP"),
// after which the C library counts bytes such as 0xE9 as letters; the drive table, path
// conversion and the quarantine still know only the 26 ASCII drive letters.
#include "quarvel/Quarvel.h"
#include "support/ScanRecorder.h"
#include "support/ScopedEnv.h"
#include "support/SingleByteLocale.h"
#include "support/TempDir.h"
#include "support/TestSignatures.h"

#include <cctype>
#include <clocale>
#include <gtest/gtest.h>

namespace {

using namespace quarvel::test;

TEST(LibraryUnderASingleByteLocale, InitScanAndQuarantineKeepToAsciiDriveLetters) {
    const auto& locale = singleByteLocale();
    if (!locale) {
        GTEST_SKIP() << "localedef could not build en_US.ISO-8859-1";
    }
    TempDir drive;
    ScopedEnv host("LC_ALL", *locale); // the host's locale, which init's logger applies
    ScopedEnv drives("QUARVEL_DRIVES", "\xe9=" + drive.native() + ";\xc0=/;T=" + drive.native() + ";\xdf=/s");
    const std::string content = "locale test: infected content\n";
    const std::string name = addHashSignature("Locale.Hash", content);
    drive.write("caf\xe9/\xc9t\xe9.txt", content);

    ASSERT_TRUE(Quarvel::init());
    ASSERT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), *locale);
    ASSERT_NE(std::isalpha(0xE9), 0);

    const std::string path = "T:\\caf\xe9\\\xc9t\xe9.txt";
    FileScanRecorder scan;
    Quarvel::scanFile(path, scan.callback());
    ASSERT_TRUE(scan.waitForEnd());
    EXPECT_EQ(scan.results(), (std::vector<FileResult>{{1, name, path}}));
    FileScanRecorder other; // not a drive: a native relative name, which does not exist
    Quarvel::scanFile("\xe9:\\caf\xe9\\\xc9t\xe9.txt", other.callback());
    ASSERT_TRUE(other.waitForEnd());
    ASSERT_EQ(other.results().size(), 1u);
    EXPECT_NE(other.results()[0].code, 1);

    EXPECT_FALSE(Quarvel::isolateFile("\xe9:\\caf\xe9\\\xc9t\xe9.txt", "", false));
    EXPECT_TRUE(Quarvel::getIsolateFiles("\xe9").empty());
    EXPECT_TRUE(Quarvel::getIsolateFiles("\xc0").empty());
    ASSERT_TRUE(Quarvel::isolateFile(path, "caf\xe9", true));
    const auto listed = Quarvel::getIsolateFiles("t");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path, path);
    EXPECT_EQ(listed[0].info, "caf\xe9");
    ASSERT_TRUE(Quarvel::unisolateFile(path));
    EXPECT_EQ(TempDir::read(drive.path() / "caf\xe9" / "\xc9t\xe9.txt"), content);
    EXPECT_TRUE(Quarvel::uninit());
}

} // namespace
