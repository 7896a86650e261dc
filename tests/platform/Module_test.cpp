#include "platform/Module.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using quarvel::platform::kHostExecutable;
using quarvel::platform::kThisLibrary;
using quarvel::platform::moduleFileName;
using quarvel::platform::moduleNativeFileName;

std::string selfExe() {
    char buffer[PATH_MAX] = {};
    const auto n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

// What a command prints on its standard output.
std::string outputOf(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        out.append(buffer, n);
    }
    ::pclose(pipe);
    return out;
}

TEST(Module, HostExecutableComesBackInDriveForm) {
    // An empty table: Z is /, and no home drive H, which would hold a tree cloned under the home.
    const quarvel::test::ScopedEnv drives("QUARVEL_DRIVES", "");
    const std::string exe = moduleNativeFileName(kHostExecutable);
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(fs::path(exe).is_absolute()) << exe;
    EXPECT_TRUE(fs::equivalent(exe, selfExe())) << exe;
    std::string expected = "Z:" + exe;
    for (char& c : expected) {
        c = c == '/' ? '\\' : c;
    }
    EXPECT_EQ(moduleFileName(kHostExecutable), expected);
}

TEST(Module, DriveTableDecidesTheLetter) {
    const std::string exe = moduleNativeFileName(kHostExecutable);
    const std::string folder = exe.substr(0, exe.rfind('/'));
    const quarvel::test::ScopedEnv drives("QUARVEL_DRIVES", "H=" + folder);
    EXPECT_EQ(moduleFileName(kHostExecutable), "H:\\" + exe.substr(exe.rfind('/') + 1));
}

TEST(Module, WithoutADriveTheNativeNameStandsIn) {
    // Z mapped to a folder that does not hold the executable, and no other drive: no drive form.
    const std::string exe = moduleNativeFileName(kHostExecutable);
    const quarvel::test::ScopedEnv drives("QUARVEL_DRIVES", "Z=" + exe + ".nowhere");
    EXPECT_EQ(moduleFileName(kHostExecutable), exe);
}

TEST(Module, ThisLibraryIsTheModuleHoldingTheCode) {
    // Linked statically into the test program, "this library" is the program itself.
    EXPECT_EQ(moduleNativeFileName(kThisLibrary), moduleNativeFileName(kHostExecutable));
    EXPECT_EQ(moduleFileName(42), "");
}

// A program started through a linked folder is named by the folder it was started through, as
// the name was typed, made absolute and free of "." and "..".
TEST(Module, TheNameIsTheOneTheProgramWasStartedWith) {
    const quarvel::test::TempDir dir;
    const fs::path probe = MODULE_NAME_PROBE;
    fs::create_directory_symlink(probe.parent_path(), dir.path() / "modlink");
    fs::create_directories(dir.path() / "sub");
    const std::string started = (dir.path() / "modlink" / probe.filename()).string();
    const struct {
        std::string command; // run by the shell in dir
        std::string name;
    } rows[] = {
        {started, started},
        {"./modlink/" + probe.filename().string(), started},
        {"sub/../modlink/./" + probe.filename().string(), started},
        {"cd sub && ../modlink/" + probe.filename().string(), started},
    };
    for (const auto& row : rows) {
        const std::string out = outputOf("cd '" + dir.native() + "' && " + row.command);
        EXPECT_EQ(out, row.name + "\n" + row.name + "\n") << row.command;
    }
}

// A library loaded through a linked folder is named by that folder too.
TEST(Module, ALibraryIsNamedAsItWasLoaded) {
    const quarvel::test::TempDir dir;
    const fs::path probe = MODULE_NAME_PROBE;
    const fs::path library = MODULE_NAME_PROBE_LIBRARY;
    fs::create_directory_symlink(library.parent_path(), dir.path() / "liblink");
    const std::string loaded = (dir.path() / "liblink" / library.filename()).string();
    const struct {
        std::string argument; // the library's path as given to the loader, from dir
        std::string name;
    } rows[] = {
        {loaded, loaded},
        {(dir.path() / "liblink" / "." / library.filename()).string(), loaded},
        {"./liblink/" + library.filename().string(), loaded},
    };
    for (const auto& row : rows) {
        const std::string out =
            outputOf("cd '" + dir.native() + "' && '" + probe.string() + "' '" + row.argument + "'");
        EXPECT_EQ(out.substr(out.find('\n', out.find('\n') + 1) + 1), row.name + "\n") << row.argument;
    }
}

} // namespace
