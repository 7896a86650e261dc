#include "quarvel/Quarvel.h"
#include "quarvel_build/BuildConfig.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/TestSignatures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* child_case = "QUARVEL_API_LOG_CHILD"; // set in a host copy: which case it plays
constexpr const char* child_log = "QUARVEL_API_LOG_FILE";   // the native path of its log file

std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
            text += bytes[i];
        }
    }
    return text;
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

// A host executable in a folder of its own, mapped as drive C.
class Host {
public:
    explicit Host(const std::string& name) {
        fs::create_directories(m_root / "app");
        m_exe = m_root / "app" / name;
        fs::copy_file("/proc/self/exe", m_exe);
        fs::permissions(m_exe, fs::perms::owner_all);
    }
    fs::path root() const { return m_root; }
    fs::path folder() const { return m_root / "app"; }

    // Runs the host with the child case `which` and the drive table (C: the host's root unless
    // told otherwise); its exit status.
    // `runner` goes before the command (setpriv ... to run it as another user).
    int run(const std::string& which, const fs::path& log, std::string drives = {},
            const std::string& runner = {}) const {
        if (drives.empty()) {
            drives = "C=" + m_root.string();
        }
        const quarvel::test::ScopedEnv table("QUARVEL_DRIVES", drives);
        const quarvel::test::ScopedEnv caseName(child_case, which);
        const quarvel::test::ScopedEnv logName(child_log, log.string());
        const std::string command =
            runner + " '" + m_exe.string() + "' --gtest_filter='HostChild.*' >/dev/null";
        const fs::path ran = m_root / "child-ran";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(fs::exists(ran)) << "the host copy ran no case";
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    quarvel::test::TempDir m_temp;
    const fs::path m_root = m_temp.path();
    fs::path m_exe;
};

// The first init of a host C:\app\host.exe opens C:\app\log\host.Quarvel.log with one banner and
// nothing else; later calls add nothing, nor does the end of the process.
TEST(LibraryLog, FirstInitCreatesTheHostsLogWithOneBanner) {
    quarvel::test::addHashSignature("Test.ApiLog", "api log test content");
    Host host("host.exe");
    const fs::path log = host.folder() / "log" / "host.Quarvel.log";
    ASSERT_EQ(host.run("created", log), 0);

    const std::string text = read_text(log);
    const std::string rule(61, '=');
    const std::string version = QUARVEL_FILE_VERSION_TEXT;
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(count(text, "Created-Time"), 1u) << text;
    EXPECT_EQ(count(text, rule + "\n"), 2u) << "one banner, no trailer: " << text;
    EXPECT_EQ(
        text.rfind(rule + "\n\tCorvell log file\n\tSubject:\tVantor Logging File\n\tCreated-Time:\t", 0), 0u)
        << text;
    EXPECT_NE(text.find("\n\tApplication:\tC:\\app\\host.exe\n\tPID: "), std::string::npos) << text;
    const std::string tail = ") Version: " + version + "\n" + rule + "\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << "the banner is all the file holds: " << text;
}

TEST(LibraryLog, HostWithoutExtensionKeepsItsWholeName) {
    Host host("scanner");
    const fs::path log = host.folder() / "log" / "scanner.Quarvel.log";
    ASSERT_EQ(host.run("created", log), 0);
    EXPECT_EQ(count(read_text(log), "Created-Time"), 1u);
}

// With Z mapped elsewhere and no drive over the host, the host's native name stands in for
// its drive form: the log goes to log/ beside it, and the banner names it.
TEST(LibraryLog, HostThatNoDriveHoldsGetsItsLogBesideIt) {
    quarvel::test::addHashSignature("Test.ApiLog", "api log test content");
    Host host("host.exe");
    fs::create_directories(host.root() / "elsewhere");
    const fs::path log = host.folder() / "log" / "host.Quarvel.log";
    ASSERT_EQ(host.run("created", log, "Z=" + (host.root() / "elsewhere").string()), 0);

    const std::string text = read_text(log);
    EXPECT_EQ(count(text, "Created-Time"), 1u) << text;
    EXPECT_NE(text.find("\n\tApplication:\t" + (host.folder() / "host.exe").string() + "\n\tPID: "),
              std::string::npos)
        << text;
}

// A log folder that cannot be made leaves init's result to the engine alone.
TEST(LibraryLog, UnwritableLogFolderDoesNotFailInit) {
    quarvel::test::addHashSignature("Test.ApiLog", "api log test content");
    Host host("host.exe");
    std::ofstream(host.folder() / "log") << "a file where the log folder would go";
    ASSERT_EQ(host.run("unwritable", host.folder() / "log" / "host.Quarvel.log"), 0);
    EXPECT_TRUE(fs::is_regular_file(host.folder() / "log"));
}

// A host in a folder its user cannot write, with a log/ beside it that the user can, logs there;
// with no log/ to write, it logs in the user's state folder.
TEST(LibraryLog, AWritableLogFolderBesideAHostItCannotWriteGetsTheLog) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to run the host as another user";
    }
    constexpr unsigned kUser = 65534;
    Host host("host.exe");
    const fs::path logFolder = host.folder() / "log";
    fs::create_directories(logFolder);
    ASSERT_EQ(::chown(logFolder.c_str(), kUser, kUser), 0);
    // The user may enter and read everything but write only log/ (and the root, for child-ran).
    fs::permissions(host.root(), fs::perms::all);
    fs::permissions(host.folder(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(host.folder() / "host.exe", fs::perms::all);
    const fs::path state = host.root() / "state";
    fs::create_directories(state);
    ASSERT_EQ(::chown(state.c_str(), kUser, kUser), 0);
    const quarvel::test::ScopedEnv stateHome("XDG_STATE_HOME", state.string());
    const std::string asUser = "setpriv --reuid=65534 --regid=65534 --clear-groups";

    const fs::path log = logFolder / "host.Quarvel.log";
    ASSERT_EQ(host.run("created", log, {}, asUser), 0);
    EXPECT_EQ(count(read_text(log), "Created-Time"), 1u);
    EXPECT_FALSE(fs::exists(state / "quarvel"));

    // log/ not the user's to write: the state folder.
    fs::remove_all(logFolder);
    fs::create_directories(logFolder);
    ASSERT_EQ(host.run("created", state / "quarvel" / "host.Quarvel.log", {}, asUser), 0);
    EXPECT_TRUE(fs::is_empty(logFolder));
}

// libclamav's own messages of a failed load reach the log and the host's callback, each as one
// line at the error level, and nothing reaches standard error.
TEST(LibraryLog, TheEngineLibrarysMessagesGoToTheLogAndTheHostNotToStandardError) {
    Host host("host.exe");
    quarvel::test::TempDir databases;
    databases.write("broken.ndb", "not a signature\n");
    const quarvel::test::ScopedEnv folder("QUARVEL_DATABASE", databases.native());
    const fs::path log = host.folder() / "log" / "host.Quarvel.log";
    ASSERT_EQ(host.run("engine-messages", log), 0);
    const std::string text = read_text(log);
    EXPECT_NE(text.find("][ERR]["), std::string::npos) << text;
    EXPECT_NE(
        text.find("] libclamav: Can't load " + databases.native() + "/broken.ndb: Malformed database\n"),
        std::string::npos)
        << text;
    EXPECT_EQ(count(text, "LibClamAV"), 0u) << text;
}

// Every quarantine action leaves one line, also in a host that never called init: the operation,
// the user, the path in drive form and native, the recorded text escaped, and the result.
TEST(LibraryLog, EachQuarantineActionIsOneLineWithItsPathUserAndResult) {
    Host host("host.exe");
    const fs::path log = host.folder() / "log" / "host.Quarvel.log";
    ASSERT_EQ(host.run("activity", log), 0);
    const std::string text = read_text(log);
    EXPECT_EQ(count(text, "Created-Time"), 1u) << text;
    const std::string data = (host.root() / "data").string();
    const std::string user = "\tuser=root (uid 0)\t";
    for (const std::string& line : {
             "] isolate" + user + "path=C:\\data\\a.txt\tnative=" + data +
                 "/a.txt\tinfo=Found.\\x0aForged\tdelete source\tresult=ok\n",
             "] isolate-batch" + user + "path=C:\\data\\b.txt\tnative=" + data +
                 "/b.txt\tinfo=B\tresult=ok\n",
             "] isolate-batch" + user +
                 "path=rel\tnative=-\tinfo=R\tresult=failed\terrno=22 (Invalid argument)\n",
             "] restore" + user + "path=C:\\data\\a.txt\tnative=" + data + "/a.txt\tinfo=\tresult=ok\n",
             "] purge" + user + "path=C:\\data\\b.txt\tnative=" + data + "/b.txt\tinfo=\tresult=ok\n",
             "] purge" + user + "path=C:\\data\\gone\tnative=" + data +
                 "/gone\tinfo=\tresult=failed\terrno=2 (No such file or directory)\n",
             "] repair" + user + "path=C\tnative=" + host.root().string() +
                 "/\tinfo=\tentries back 0, copies without a record 0\tresult=ok\n",
             "] isolate" + user +
                 "path=rel.txt\tnative=-\tinfo=\tresult=failed\terrno=22 (Invalid argument)\n",
         }) {
        EXPECT_EQ(count(text, line), 1u) << line << "\nin:\n" << text;
    }
    EXPECT_EQ(count(text, "[INF]"), 8u) << text;
}

// Inside the host copy: the actions whose lines the log should show.
void playActivity(const fs::path& root) {
    std::ofstream(root / "data" / "a.txt") << "a";
    std::ofstream(root / "data" / "b.txt") << "b";
    ASSERT_TRUE(Quarvel::isolateFile("C:\\data\\a.txt", "Found.\nForged", true));
    const auto batch = Quarvel::isolateFiles({{"C:\\data\\b.txt", "B"}, {"rel", "R"}}, false);
    EXPECT_TRUE(batch[0].isolated);
    ASSERT_TRUE(Quarvel::unisolateFile("C:\\data\\a.txt"));
    ASSERT_TRUE(Quarvel::purgeFile("C:\\data\\b.txt"));
    EXPECT_FALSE(Quarvel::purgeFile("C:\\data\\gone"));
    EXPECT_TRUE(Quarvel::repairIsolateFiles("C").repaired);
    EXPECT_FALSE(Quarvel::isolateFile("rel.txt", "", false));
}

// Inside the host copy: what init makes libclamav say, as the host's callback and standard error
// see it.
void playEngineMessages() {
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> messages;
    Quarvel::setEngineMessageCallback([&](int level, std::string message) {
        const std::lock_guard lock(mutex);
        messages.emplace_back(level, std::move(message));
    });
    const fs::path errors = fs::path(std::getenv(child_log)).parent_path().parent_path() / "stderr.txt";
    ASSERT_NE(std::freopen(errors.c_str(), "w", stderr), nullptr);
    EXPECT_FALSE(Quarvel::init());
    std::fflush(stderr);
    Quarvel::setEngineMessageCallback({});
    EXPECT_EQ(read_text(errors), "");
    const std::lock_guard lock(mutex);
    ASSERT_FALSE(messages.empty());
    for (const auto& [level, message] : messages) {
        EXPECT_EQ(level, 2) << message;
        EXPECT_EQ(message.find("LibClamAV"), std::string::npos) << message;
        EXPECT_NE(message.back(), '\n') << message;
    }
    EXPECT_NE(
        std::find_if(messages.begin(), messages.end(),
                     [](const auto& m) { return m.second.find("Malformed database") != std::string::npos; }),
        messages.end());
}

// What runs inside a host copy.
TEST(HostChild, Plays) {
    const char* which = std::getenv(child_case);
    if (which == nullptr) {
        GTEST_SKIP() << "runs only inside a host copy";
    }
    const fs::path log = std::getenv(child_log);
    std::ofstream(log.parent_path().parent_path().parent_path() / "child-ran") << which;
    if (std::string(which) == "engine-messages") {
        playEngineMessages();
        return;
    }
    if (std::string(which) == "activity") {
        fs::create_directories(log.parent_path().parent_path().parent_path() / "data");
        playActivity(log.parent_path().parent_path().parent_path());
        return;
    }
    const bool loaded = Quarvel::init();
    if (std::string(which) == "unwritable") {
        EXPECT_TRUE(loaded) << "the engine loaded its database, whatever became of the log";
        EXPECT_FALSE(fs::exists(log));
        return;
    }
    const std::string first = read_text(log);
    EXPECT_EQ(count(first, "Created-Time"), 1u);
    EXPECT_EQ(Quarvel::init(), loaded);
    Quarvel::uninit();
    Quarvel::init();
    Quarvel::uninit();
    if (loaded) {
        EXPECT_EQ(read_text(log), first) << "later calls write nothing";
    } else {
        // Each failed load adds what libclamav said of it, and nothing else.
        EXPECT_EQ(count(read_text(log), "Created-Time"), 1u);
    }
}

} // namespace
