/*
 * Scans single files through Quarvel::scanFile and compares what its callback receives with whole
 * results of code, text and path. Most tests go through scanFileAndWait; those that need a time
 * limit or a callback of their own drive a FileScanRecorder directly. Samples live in a TempDir of
 * the test, while the signatures they match are loaded once for the process by the fixture. Paths
 * are native or, under a QUARVEL_DRIVES mapping, in drive form, and are expected back exactly as
 * they were passed.
 */
#include "ScanFixture.h"
#include "support/NoFileAccessOverride.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <boost/crc.hpp>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace quarvel::test;
namespace fs = std::filesystem;

TEST(ScanFile, ReportsOneResultWithThePathAsTheHostPassedIt) {
    TempDir dir;
    dir.write("clean.txt", kClean);
    dir.write("digest.txt", kHashInfected);
    dir.write("sub/body.bin", std::string("head ") + kBodyPattern + " tail");
    // The lone byte E9 is not valid UTF-8, so this name comes back unchanged only if the path is
    // carried as plain bytes.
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
    // The path of the expected result is also the input. Comparing with a vector of one element
    // checks that exactly one result arrives, besides checking its content.
    for (const FileResult& expected : cases) {
        EXPECT_EQ(scanFileAndWait(expected.path), std::vector<FileResult>{expected});
    }
}

// Sends the process's standard error to a file while it lives; what arrived, on request.
class StandardErrorCapture {
public:
    // Text still buffered belongs to the old target, so it is flushed before the descriptor is
    // switched. The duplicate that dup2 makes on STDERR_FILENO does not inherit close-on-exec from
    // fd.
    explicit StandardErrorCapture(const fs::path& file) : m_file(file), m_saved(::dup(STDERR_FILENO)) {
        std::fflush(stderr);
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~StandardErrorCapture() { restore(); }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Ends the capture before reading, so that everything buffered has reached the file. What is
    // written to standard error afterwards goes to the original target again.
    std::string text() {
        restore();
        return TempDir::read(m_file);
    }

private:
    // Runs from text() and again from the destructor; m_saved at -1 makes the second call do
    // nothing, so the saved descriptor is not closed twice.
    void restore() {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
    }

    fs::path m_file;
    int m_saved;
};

// A socket bound at a path; closed when it goes (the path stays).
class BoundSocket {
public:
    explicit BoundSocket(const std::string& path) : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // copy() adds no terminator. The address is zeroed and the last byte is left out of the
        // copy, so the path ends in a zero byte.
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("cannot bind a socket at " + path);
        }
    }
    ~BoundSocket() { ::close(m_fd); }
    BoundSocket(const BoundSocket&) = delete;
    BoundSocket& operator=(const BoundSocket&) = delete;

private:
    int m_fd;
};

// Nothing but a regular file is a file: each of these gets the engine library's open error at
// once, and the engine library never sees it (it would complain on standard error, read a
// folder as an empty file, or wait for ever on a pipe).
TEST(ScanFile, WhatIsNotARegularFileCannotBeOpened) {
    TempDir dir;
    TempDir errors;
    const std::string root = dir.native();
    dir.mkdir("sub");
    // This pipe has no writer, so an ordinary blocking open for reading would wait here. The busy
    // pipe below can be opened and read, but a reader looking for its end would wait as long as
    // the writer stays open.
    ASSERT_EQ(::mkfifo((root + "/quiet pipe").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((root + "/busy pipe").c_str(), 0600), 0);
    // Read and write end in one: the pipe has a writer, and something waiting in it.
    const int writer = ::open((root + "/busy pipe").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "data", 4), 4);
    const BoundSocket socket(root + "/socket");
    fs::create_symlink(root + "/nowhere", root + "/dangling");
    ScopedEnv drives("QUARVEL_DRIVES", "T=" + root);

    const std::string paths[] = {root + "/sub",        "T:\\sub",           "T:",        "T:\\",
                                 root + "/quiet pipe", root + "/busy pipe", "/dev/null", root + "/socket",
                                 root + "/dangling",   "T:\\dangling"};
    // Capturing starts after the set-up and ends in text() below, so the file holds what was
    // written to standard error during the scans.
    StandardErrorCapture standardError(errors.path() / "stderr");
    for (const std::string& path : paths) {
        FileScanRecorder scan;
        Quarvel::scanFile(path, scan.callback());
        // Generous for a loaded machine; a scan that blocks never ends at all.
        EXPECT_TRUE(scan.waitForEnd(std::chrono::seconds(5))) << path << " blocks its worker";
        EXPECT_EQ(scan.results(), (std::vector<FileResult>{{kCannotOpen, kCannotOpenText, path}}));
    }
    EXPECT_EQ(standardError.text(), "");
    ::close(writer);
}

// A zip archive holding one member, stored without compression.
std::string storedZip(const std::string& name, const std::string& content) {
    boost::crc_32_type crc;
    crc.process_bytes(content.data(), content.size());
    std::string zip;
    // Appends the low bytes of a value, lowest first, as zip wants them: put(0x04034b50, 4) gives
    // 50 4b 03 04, which begins with the letters PK.
    auto put = [&zip](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            zip.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
        }
    };
    const auto size = static_cast<std::uint32_t>(content.size());
    const auto nameSize = static_cast<std::uint32_t>(name.size());
    // local header: version 1.0, no flags, stored, 1980-01-01 00:00
    put(0x04034b50, 4), put(10, 2), put(0, 2), put(0, 2), put(0, 2), put(0x21, 2);
    // The two sizes are the packed and the unpacked one; they are equal because the content is
    // stored as it is.
    put(crc.checksum(), 4), put(size, 4), put(size, 4), put(nameSize, 2), put(0, 2);
    zip += name + content;
    // The directory's offset is 30 header bytes plus name and content: for inner.txt with kClean
    // it is 30 + 9 + 20 = 59. It must be taken before the directory is appended.
    const auto directory = static_cast<std::uint32_t>(zip.size());
    put(0x02014b50, 4), put(20, 2), put(10, 2), put(0, 2), put(0, 2), put(0, 2), put(0x21, 2);
    put(crc.checksum(), 4), put(size, 4), put(size, 4), put(nameSize, 2), put(0, 2), put(0, 2);
    // The final zero is the offset of the member's local header, which stands at the very start of
    // the archive.
    put(0, 2), put(0, 2), put(0, 4), put(0, 4);
    zip += name;
    // One entry takes 46 bytes plus the name, so 55 for inner.txt. The end record needs this
    // length and the offset above to lead a reader to the directory.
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
    // A match inside the archive is reported under the archive's own path, without the member's
    // name.
    EXPECT_EQ(scanFileAndWait(archive), (std::vector<FileResult>{{1, hashName(), archive}}));
    EXPECT_EQ(scanFileAndWait(clean), (std::vector<FileResult>{{0, kCleanText, clean}}));
}

TEST(ScanFile, AnUnreadableFileIsReportedWithTheEngineLibrarysStatus) {
    TempDir dir;
    const std::string file = dir.write("locked.txt", kHashInfected);
    fs::permissions(file, fs::perms::none);
    NoFileAccessOverride asUser;
    const auto results = scanFileAndWait(file);
    ASSERT_EQ(results.size(), 1u);
    // The exact code is left open. It must be neither 0, clean, nor 1, infected, and the text must
    // be the one getErrorMsg gives for it.
    EXPECT_NE(results[0].code, 0);
    EXPECT_NE(results[0].code, 1);
    EXPECT_EQ(results[0].text, Quarvel::getErrorMsg(results[0].code));
    EXPECT_EQ(results[0].path, file);
}

TEST(ScanFile, ScansNormallyWhileAStopIsPending) {
    TempDir dir;
    const std::string file = dir.write("digest.txt", kHashInfected);
    // The stop is asked for before the file scan starts. Stops concern folder scans, so the
    // infected file must still be found.
    Quarvel::stopScanFolder();
    EXPECT_EQ(scanFileAndWait(file), (std::vector<FileResult>{{1, hashName(), file}}));
}

TEST(ScanFile, ACallbackThatThrowsEndsItsScanAndNothingElse) {
    TempDir dir;
    const std::string file = dir.write("digest.txt", kHashInfected);
    FileScanRecorder scan;
    // The exception leaves the callback on the scan's one result. The end must still be signalled,
    // or waitForEnd would fail, and the second scan below shows that the engine goes on working.
    Quarvel::scanFile(file, scan.callback([](const FileResult&) { throw std::runtime_error("host fault"); }));
    ASSERT_TRUE(scan.waitForEnd());
    EXPECT_EQ(scan.results().size(), 1u);
    EXPECT_EQ(scanFileAndWait(file), (std::vector<FileResult>{{1, hashName(), file}}));
}

} // namespace
