#include "SystemSide.h"
#include "platform/AtomicFile.h"
#include "platform/InputFile.h"
#include "support/TempDrives.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using quarvel::platform::AtomicFile;
using quarvel::platform::kTemporaryNamePrefix;

TEST(AtomicFile, TheTargetChangesOnlyOnCommit) {
    TempDrives drives;
    const char c = drives.add();
    const auto target = drives.folder(c) / "target";
    TempDrives::write(target, "old");
    {
        // The inner scope matters: its closing brace destroys the object uncommitted, which is the
        // case under test.
        AtomicFile file(TempDrives::text(c, "target"));
        ASSERT_TRUE(file.isOpen());
        ASSERT_TRUE(file.write("new", 3));
        // The new file has no name until commit (a kill now leaves nothing behind); where files
        // cannot be unnamed it has a temporary name beside the target.
        std::vector<std::string> beside;
        for (const auto& entry : std::filesystem::directory_iterator(drives.folder(c))) {
            if (entry.path().filename() != "target") {
                beside.push_back(entry.path().filename().string());
            }
        }
        if (quarvel::test::newFilesCanBeUnnamed()) {
            EXPECT_TRUE(beside.empty());
        } else {
            ASSERT_EQ(beside.size(), 1u);
            EXPECT_TRUE(beside.front().starts_with(kTemporaryNamePrefix)) << beside.front();
        }
        EXPECT_EQ(TempDrives::read(target), "old");
    } // dropped without commit
    EXPECT_EQ(TempDrives::read(target), "old");
    // Counts the folder's entries; the empty braces make the end iterator. One entry means only
    // the target is left, with no temporary file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drives.folder(c)), {}), 1);

    AtomicFile file(TempDrives::text(c, "target"));
    ASSERT_TRUE(file.write("new", 3));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(TempDrives::read(target), "new");
    EXPECT_FALSE(file.commit()); // once only
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drives.folder(c)), {}), 1);
}

TEST(AtomicFile, ALinkAtTheTargetIsReplacedNotFollowed) {
    TempDrives drives;
    const char c = drives.add();
    TempDrives::write(drives.folder(c) / "elsewhere", "keep");
    std::filesystem::create_symlink(drives.folder(c) / "elsewhere", drives.folder(c) / "target");
    AtomicFile file(TempDrives::text(c, "target"));
    ASSERT_TRUE(file.write("new", 3));
    ASSERT_TRUE(file.commit());
    EXPECT_FALSE(std::filesystem::is_symlink(drives.folder(c) / "target"));
    EXPECT_EQ(TempDrives::read(drives.folder(c) / "target"), "new");
    // Had the write gone through the link, this file would now hold "new".
    EXPECT_EQ(TempDrives::read(drives.folder(c) / "elsewhere"), "keep");
}

TEST(AtomicFile, ATargetThatCannotBeCreatedFailsEveryStep) {
    for (const char* target : {"Q:\\no\\drive", "/proc/self/none", "/nonexistent-folder/f"}) {
        AtomicFile file(target);
        EXPECT_FALSE(file.isOpen()) << target;
        EXPECT_FALSE(file.write("x", 1));
        EXPECT_FALSE(file.commit());
    }
    // Each step tells why the file never opened, not merely that it is not open.
    TempDrives drives;
    const char c = drives.add();
    for (const std::string& target : {std::string("Q:\\no\\drive"), TempDrives::text(c, "missing\\f")}) {
        AtomicFile file(target);
        ASSERT_FALSE(file.isOpen()) << target;
        const auto timed = file.setModificationTime(0);
        ASSERT_FALSE(timed) << target;
        EXPECT_EQ(timed.error().code, ENOENT) << target << " (times)";
        const auto written = file.write("x", 1);
        ASSERT_FALSE(written) << target;
        EXPECT_EQ(written.error().code, ENOENT) << target << " (write)";
        const auto committed = file.commit();
        ASSERT_FALSE(committed) << target;
        EXPECT_EQ(committed.error().code, ENOENT) << target << " (commit)";
    }
}

namespace {

std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // The first term repeats every 256 bytes; i / 4093 shifts it so that neighbouring blocks
        // differ. Byte 0 is 0, while byte 4096 is (4096 * 131 + 1) & 0xff = 1, so a block written
        // in the wrong place is noticed.
        bytes[i] = static_cast<char>((i * 131 + i / 4093) & 0xff);
    }
    return bytes;
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified; sorting lets the result be compared with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

std::size_t openDescriptors() {
    // The iterator's own descriptor is counted as well, but equally in each call, so comparing two
    // results still works.
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// A file that is freed off the caller's path is closed a moment later.
void expectDescriptorsBackTo(std::size_t count) {
    // Waits up to 500 * 10 ms = 5 seconds and stops as soon as the count is low enough.
    for (int i = 0; i < 500 && openDescriptors() > count; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(openDescriptors(), count);
}

} // namespace

TEST(AtomicFile, AFileFlushedWhileWrittenHoldsEveryByte) {
    TempDrives drives;
    const char c = drives.add();
    // Several write-back steps and an odd tail, in writes that do not line up with them.
    const std::string bytes = patterned((21 << 20) + 4321);
    AtomicFile file(TempDrives::text(c, "target"));
    file.flushWhileWriting();
    // Steps of 1048583 bytes cut the 22024417 bytes into 21 full writes and a last one of 4174,
    // which std::min keeps from reading past the end.
    for (std::size_t at = 0; at < bytes.size(); at += (1 << 20) + 7) {
        ASSERT_TRUE(file.write(bytes.data() + at, std::min<std::size_t>((1 << 20) + 7, bytes.size() - at)));
    }
    ASSERT_TRUE(file.commit());
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 21 MiB.
    EXPECT_TRUE(TempDrives::read(drives.folder(c) / "target") == bytes);
    EXPECT_EQ(namesIn(drives.folder(c)), std::vector<std::string>{"target"});
}

// What stands at the target is swapped out whole, or, when it is a folder, left as it was; either
// way nothing but the target's name is left, and a large file replaced is let go of.
TEST(AtomicFile, ReplacingByExchangeLeavesOnlyTheTarget) {
    const std::string large = patterned(3 << 20);
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make; // puts something at the target
        bool replaced;
        std::vector<std::string> names;
    };
    const std::vector<Case> cases = {
        {"nothing", [](const auto&) {}, true, {"target"}},
        {"a small file", [](const auto& t) { TempDrives::write(t, "old"); }, true, {"target"}},
        {"a large file", [&](const auto& t) { TempDrives::write(t, large); }, true, {"target"}},
        {"a link",
         [](const auto& t) {
             TempDrives::write(t.parent_path() / "elsewhere", "keep");
             std::filesystem::create_symlink(t.parent_path() / "elsewhere", t);
         },
         true,
         {"elsewhere", "target"}},
        {"a folder", [](const auto& t) { std::filesystem::create_directory(t); }, false, {"target"}},
    };
    for (const Case& item : cases) {
        TempDrives drives;
        const char c = drives.add();
        const auto target = drives.folder(c) / "target";
        item.make(target);
        const std::size_t descriptors = openDescriptors();
        {
            AtomicFile file(TempDrives::text(c, "target"));
            file.replaceByExchange();
            ASSERT_TRUE(file.write("new", 3)) << item.what;
            if (std::filesystem::is_regular_file(target)) {
                EXPECT_TRUE(TempDrives::read(target) != "new") << item.what << ": replaced before commit";
            }
            EXPECT_EQ(file.commit().has_value(), item.replaced) << item.what;
        }
        expectDescriptorsBackTo(descriptors);
        EXPECT_EQ(namesIn(drives.folder(c)), item.names) << item.what;
        if (item.replaced) {
            EXPECT_FALSE(std::filesystem::is_symlink(target)) << item.what;
            EXPECT_EQ(TempDrives::read(target), "new") << item.what;
        } else {
            EXPECT_TRUE(std::filesystem::is_directory(target)) << item.what;
        }
        if (std::filesystem::exists(drives.folder(c) / "elsewhere")) {
            EXPECT_EQ(TempDrives::read(drives.folder(c) / "elsewhere"), "keep");
        }
    }
}

// A target another program holds open for reading is replaced while the reader keeps the old
// file, or, where the system cannot (a Windows before 1607, Wine, a reader that shares no
// deletion), the commit says it is in use, naming the target, and leaves it whole; once the
// reader is gone the commit goes through.
TEST(AtomicFile, ATargetHeldOpenIsReplacedOrReportedInUse) {
    TempDrives drives;
    const char c = drives.add();
    const auto target = drives.folder(c) / "target";
    TempDrives::write(target, "old");
    const std::string text = TempDrives::text(c, "target");
    {
        quarvel::platform::InputFile reader(text);
        ASSERT_TRUE(reader.isOpen());
        AtomicFile file(text);
        ASSERT_TRUE(file.write("new", 3));
        const auto committed = file.commit();
        char bytes[8] = {};
        const auto got = reader.read(bytes, sizeof bytes);
        ASSERT_TRUE(got);
        EXPECT_EQ(std::string(bytes, *got), "old");
        if (committed) {
            EXPECT_EQ(TempDrives::read(target), "new");
        } else {
            EXPECT_EQ(committed.error().code, EBUSY);
            EXPECT_NE(committed.error().path.find("target"), std::string::npos) << committed.error().path;
            EXPECT_EQ(TempDrives::read(target), "old");
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(drives.folder(c)), {}), 1);
    }
    AtomicFile file(text);
    ASSERT_TRUE(file.write("newer", 5));
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(TempDrives::read(target), "newer");
}
