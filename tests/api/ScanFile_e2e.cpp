/*
 * Each test writes sample files into its own TempDir, scans one path and compares what the host's
 * callback received with the exact result expected. Most scans go through scanFileAndWait, which
 * hands back the collected results; the throwing test drives a FileScanRecorder itself because it
 * needs its own callback. storedZip builds the archives in memory, so no packer or binary sample
 * is needed.
 */
#include "ScanFixture.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <boost/crc.hpp>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using namespace quarvel::test;
namespace fs = std::filesystem;

TEST(ScanFile, ReportsOneResultWithThePathAsTheHostPassedIt) {
    TempDir dir;
    dir.write("clean.txt", kClean);
    dir.write("digest.txt", kHashInfected);
    dir.write("sub/body.bin", std::string("head ") + kBodyPattern + " tail");
    // The byte \xe9 stands alone here and is not valid UTF-8, so the expected path only matches if
    // the name comes back byte for byte.
    dir.write("it's a \"quoted\" caf\xe9 name.txt", kHashInfected);
    ScopedEnv drives("QUARVEL_DRIVES", "T=" + dir.native());
    const std::string root = dir.native();

    const std::vector<FileResult> cases = {
        {0, kCleanText, root + "/clean.txt"},
        {1, hashName(), root + "/digest.txt"},
        {1, bodyName(), root + "/sub/body.bin"},
        {1, hashName(), root + "/it's a \"quoted\" caf\xe9 name.txt"},
        {1, bodyName(), "T:\\sub\\body.bin"},
        {1, hashName(), "t:/digest.txt"},
        {0, kCleanText, "T:\\clean.txt"},
        {kCannotOpen, kCannotOpenText, root + "/missing.txt"},
        {kCannotOpen, kCannotOpenText, "T:\\missing.txt"},
        {kCannotOpen, kCannotOpenText, "Q:\\clean.txt"}, // no drive Q
    };
    for (const FileResult& expected : cases) {
        // Comparing with a one-element vector checks the number of callbacks as well as their
        // content.
        EXPECT_EQ(scanFileAndWait(expected.path), std::vector<FileResult>{expected});
    }
}

// A zip archive holding one member, stored without compression.
std::string storedZip(const std::string& name, const std::string& content) {
    boost::crc_32_type crc;
    crc.process_bytes(content.data(), content.size());
    std::string zip;
    // Writes the lowest byte first, as zip requires: put(10, 2) appends 0a 00.
    auto put = [&zip](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            zip.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
        }
    };
    const auto size = static_cast<std::uint32_t>(content.size());
    const auto nameSize = static_cast<std::uint32_t>(name.size());
    // local header: version 1.0, no flags, stored, 1980-01-01 00:00
    put(0x04034b50, 4), put(10, 2), put(0, 2), put(0, 2), put(0, 2), put(0x21, 2);
    put(crc.checksum(), 4), put(size, 4), put(size, 4), put(nameSize, 2), put(0, 2);
    zip += name + content;
    // Taken before the directory is written, since the end record needs its offset. For inner.txt
    // holding kClean that is 30 + 9 + 20 = 59, and the directory then takes 46 + 9 = 55 bytes.
    const auto directory = static_cast<std::uint32_t>(zip.size());
    put(0x02014b50, 4), put(20, 2), put(10, 2), put(0, 2), put(0, 2), put(0, 2), put(0x21, 2);
    put(crc.checksum(), 4), put(size, 4), put(size, 4), put(nameSize, 2), put(0, 2), put(0, 2);
    put(0, 2), put(0, 2), put(0, 4), put(0, 4);
    zip += name;
    const auto directorySize = static_cast<std::uint32_t>(zip.size()) - directory;
    put(0x06054b50, 4), put(0, 2), put(0, 2), put(1, 2), put(1, 2), put(directorySize, 4);
    put(directory, 4), put(0, 2);
    return zip;
}

TEST(ScanFile, ArchiveMembersAreScanned) {
    // The digest signature matches the member alone, never the archive as a whole.
    TempDir dir;
    const std::string archive = dir.write("packed.zip", storedZip("inner.txt", kHashInfected));
    const std::string clean = dir.write("clean.zip", storedZip("inner.txt", kClean));
    // The result carries the archive's path, not the member's name.
    EXPECT_EQ(scanFileAndWait(archive), (std::vector<FileResult>{{1, hashName(), archive}}));
    EXPECT_EQ(scanFileAndWait(clean), (std::vector<FileResult>{{0, kCleanText, clean}}));
}

TEST(ScanFile, ScansNormallyWhileAStopIsPending) {
    TempDir dir;
    const std::string file = dir.write("digest.txt", kHashInfected);
    Quarvel::stopScanFolder();
    EXPECT_EQ(scanFileAndWait(file), (std::vector<FileResult>{{1, hashName(), file}}));
}

TEST(ScanFile, ACallbackThatThrowsEndsItsScanAndNothingElse) {
    TempDir dir;
    const std::string file = dir.write("digest.txt", kHashInfected);
    FileScanRecorder scan;
    Quarvel::scanFile(file, scan.callback([](const FileResult&) { throw std::runtime_error("host fault"); }));
    ASSERT_TRUE(scan.waitForEnd());
    // The result whose callback threw still counts as delivered, and nothing follows it.
    EXPECT_EQ(scan.results().size(), 1u);
    EXPECT_EQ(scanFileAndWait(file), (std::vector<FileResult>{{1, hashName(), file}}));
}

} // namespace
