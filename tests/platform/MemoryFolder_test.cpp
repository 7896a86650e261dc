/*
 * Checks which folder memoryFolderWithRoom picks: the one in XDG_RUNTIME_DIR when it is on tmpfs,
 * closed to others or sticky, and has room, otherwise /dev/shm, and ENOSPC when neither has room.
 * The test makes real folders with the modes in question and runs one table over them, skipping
 * where the machine cannot provide both a memory and a disk folder.
 */
#include "platform/MemoryFolder.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/statfs.h>

namespace {

using quarvel::platform::memoryFolderWithRoom;
using namespace quarvel::test;
namespace fs = std::filesystem;

// A failing statfs, as for a missing folder, counts as not in memory.
bool inMemory(const fs::path& folder) {
    struct statfs system {};
    return ::statfs(folder.c_str(), &system) == 0 && static_cast<unsigned long>(system.f_type) == TMPFS_MAGIC;
}

TEST(MemoryFolder, TakesTheRuntimeFolderOnlyWhenItIsInMemoryPrivateOrStickyAndHasRoom) {
    if (!inMemory("/dev/shm")) {
        GTEST_SKIP() << "no memory file system at /dev/shm";
    }
    const TempDir shared("/dev/shm");
    const TempDir disk(fs::current_path()); // the build folder: a disk, where tests run
    if (inMemory(disk.path())) {
        GTEST_SKIP() << "the build folder is in memory too";
    }
    const auto folder = [&](const char* name, unsigned mode) {
        const std::string path = shared.mkdir(name);
        // chmod sets the mode exactly, whereas one given at creation would lose the bits in the
        // umask, such as others' write permission in 0777.
        EXPECT_EQ(::chmod(path.c_str(), mode), 0);
        return path;
    };
    const std::string own = folder("own", 0700);
    const std::string sticky = folder("sticky", 01777);
    const std::string open = folder("open", 0777);
    struct Case {
        std::optional<std::string> runtime;
        std::uint64_t room;
        std::optional<std::string> chosen; // nothing: none at all
    };
    const Case cases[] = {
        {own, 1, own},
        {sticky, 1, sticky},
        {open, 1, "/dev/shm"},          // others could remove what is made there
        {disk.native(), 1, "/dev/shm"}, // not in memory
        {shared.native() + "/missing", 1, "/dev/shm"},
        {std::nullopt, 1, "/dev/shm"},
        {own, UINT64_MAX, std::nullopt}, // no room anywhere
    };
    for (const Case& c : cases) {
        const ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
        const auto got = memoryFolderWithRoom(c.room);
        EXPECT_EQ(got.has_value(), c.chosen.has_value())
            << c.runtime.value_or("(unset)") << " room " << c.room;
        if (c.chosen) {
            EXPECT_EQ(got, *c.chosen) << c.runtime.value_or("(unset)") << " room " << c.room;
        } else if (!got) {
            // Only the UINT64_MAX row expects no folder. Had one come back anyway, the has_value
            // check has already failed and there is no error to read.
            EXPECT_EQ(got.error().code, ENOSPC);
        }
    }
}

} // namespace
