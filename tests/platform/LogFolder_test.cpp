/*
 * Checks where a program's logs may go: beside the program if mayWriteBesideProgram() allows it,
 * or in the folder that programLogFolder() names. Both answers depend on the user, so asUser()
 * repeats checks in a child process that has given up root. Tests that need this are skipped
 * unless they run as root.
 */
#include "platform/LogFolder.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quarvel::platform;
using quarvel::test::ScopedEnv;
using quarvel::test::TempDir;

namespace {

// Serves as user and as group number.
constexpr uid_t kUser = 65534;

// Runs `check` in a child process as another user; its exit status (0 when every check held).
template <class Check> int asUser(Check check) {
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, because after setuid() the process may no longer change it. Status
        // 99 tells a failed switch from a failed check, which gives 1. The child leaves by
        // _exit(), so it does not run the test program's own exit handlers.
        if (::setgid(kUser) != 0 || ::setuid(kUser) != 0) {
            ::_exit(99);
        }
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit status; -1 keeps it from passing as 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(LogFolder, NoProgramWritesIntoTheSystemsFolders) {
    for (const char* folder : {"/usr/bin", "/usr/bin/", "/bin", "/sbin", "/usr/sbin", "/usr/local/bin",
                               "/usr/local/sbin", "/usr/lib", "/usr/lib64", "/usr/lib/x86_64-linux-gnu/tool",
                               "/usr/libexec", "/lib", "/lib64", "/usr/local/lib/tool", "/usr/games"}) {
        EXPECT_FALSE(mayWriteBesideProgram(folder)) << folder;
    }
    EXPECT_FALSE(mayWriteBesideProgram("relative/folder"));
    const TempDir temp;
    EXPECT_TRUE(mayWriteBesideProgram(temp.path().string()));
    // The same names below another folder are allowed, so the match is on the start of the path
    // and not on its end.
    std::filesystem::create_directories(temp.path() / "usr" / "bin");
    EXPECT_TRUE(mayWriteBesideProgram((temp.path() / "usr" / "bin").string())) << "only the system's own";
}

TEST(LogFolder, AFolderTheUserCannotWriteIsNotForTheirLogs) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a check as another user";
    }
    const TempDir temp;
    // The other user must be able to pass through this folder to reach the two inside it.
    std::filesystem::permissions(temp.path(), std::filesystem::perms::all,
                                 std::filesystem::perm_options::replace);
    const auto mine = temp.path() / "mine";
    const auto theirs = temp.path() / "theirs";
    std::filesystem::create_directories(mine);
    std::filesystem::create_directories(theirs);
    ASSERT_EQ(::chown(mine.c_str(), kUser, kUser), 0);
    // This one still belongs to root; others may read and enter it but not write.
    std::filesystem::permissions(
        theirs, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                    std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                    std::filesystem::perms::others_exec);
    EXPECT_EQ(asUser([&] {
                  return mayWriteBesideProgram(mine.string()) && !mayWriteBesideProgram(theirs.string());
              }),
              0);
    EXPECT_TRUE(mayWriteBesideProgram(theirs.string())) << "root may";
}

TEST(LogFolder, RootLogsUnderVarLogAndAUserInTheirStateFolder) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to run a check as another user";
    }
    const ScopedEnv state("XDG_STATE_HOME", "/srv/state");
    const ScopedEnv home("HOME", "/home/someone");
    // As root, neither variable counts.
    EXPECT_EQ(programLogFolder("quarvel"), "/var/log/quarvel");
    // The child inherits the environment as it is at the fork, so each change is made before the
    // call.
    EXPECT_EQ(asUser([] { return programLogFolder("quarvel") == "/srv/state/quarvel"; }), 0);
    state.set("relative/state"); // not absolute: ignored, as the base directory rules say
    EXPECT_EQ(asUser([] { return programLogFolder("quarvel") == "/home/someone/.local/state/quarvel"; }), 0);
    state.set(std::nullopt);
    EXPECT_EQ(asUser([] { return programLogFolder("quarvel") == "/home/someone/.local/state/quarvel"; }), 0);
    home.set(std::nullopt);
    // With neither variable set there is no folder to name, and the result is empty.
    EXPECT_EQ(asUser([] { return !programLogFolder("quarvel").has_value(); }), 0);
}
