#include "platform/Module.h"
#include "support/ScopedEnv.h"

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

using quarvel::platform::kHostExecutable;
using quarvel::platform::kThisLibrary;
using quarvel::platform::moduleFileName;
using quarvel::platform::moduleNativeFileName;

std::string selfExe() {
    char buffer[PATH_MAX] = {};
    const auto n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

TEST(Module, HostExecutableComesBackInDriveForm) {
    // An empty table: Z is /, and no home drive H, which would hold a tree cloned under the home.
    const quarvel::test::ScopedEnv drives("QUARVEL_DRIVES", "");
    const std::string exe = selfExe();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(moduleNativeFileName(kHostExecutable), exe);
    std::string expected = "Z:" + exe;
    for (char& c : expected) {
        c = c == '/' ? '\\' : c;
    }
    EXPECT_EQ(moduleFileName(kHostExecutable), expected);
}

TEST(Module, DriveTableDecidesTheLetter) {
    const std::string exe = selfExe();
    const std::string folder = exe.substr(0, exe.rfind('/'));
    ::setenv("QUARVEL_DRIVES", ("H=" + folder).c_str(), 1);
    EXPECT_EQ(moduleFileName(kHostExecutable), "H:\\" + exe.substr(exe.rfind('/') + 1));
    ::unsetenv("QUARVEL_DRIVES");
}

TEST(Module, WithoutADriveTheNativeNameStandsIn) {
    // Z mapped to a folder that does not hold the executable, and no other drive: no drive form.
    const std::string exe = selfExe();
    const quarvel::test::ScopedEnv drives("QUARVEL_DRIVES", "Z=" + exe + ".nowhere");
    EXPECT_EQ(moduleFileName(kHostExecutable), exe);
}

TEST(Module, ThisLibraryIsTheModuleHoldingTheCode) {
    // Linked statically into the test program, "this library" is the program itself.
    EXPECT_EQ(moduleNativeFileName(kThisLibrary), selfExe());
    EXPECT_EQ(moduleFileName(42), "");
}

} // namespace
