// The scans of what is not a plain readable file: pipes, sockets, devices, dangling links and a
// file its mode makes unreadable. These are POSIX's own kinds of file (the Windows build leaves
// the file out).
#include "ScanFixture.h"
#include "support/NoFileAccessOverride.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <chrono>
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

// Sends the process's standard error to a file while it lives; what arrived, on request.
class StandardErrorCapture {
public:
    explicit StandardErrorCapture(const fs::path& file) : m_file(file), m_saved(::dup(STDERR_FILENO)) {
        std::fflush(stderr);
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    }
    ~StandardErrorCapture() { restore(); }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    std::string text() {
        restore();
        return TempDir::read(m_file);
    }

private:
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

TEST(ScanFile, AnUnreadableFileIsReportedWithTheEngineLibrarysStatus) {
    TempDir dir;
    const std::string file = dir.write("locked.txt", kHashInfected);
    fs::permissions(file, fs::perms::none);
    NoFileAccessOverride asUser;
    const auto results = scanFileAndWait(file);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_NE(results[0].code, 0);
    EXPECT_NE(results[0].code, 1);
    EXPECT_EQ(results[0].text, Quarvel::getErrorMsg(results[0].code));
    EXPECT_EQ(results[0].path, file);
}

} // namespace
