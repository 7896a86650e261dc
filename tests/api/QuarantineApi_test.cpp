// The quarantine operations through libquarvel.so as a host calls them: native paths, and purging.
#include "quarvel/Quarvel.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/TempDrives.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using quarvel::test::TempDir;

namespace {

// A fresh drive for each case (a drive table entry here, one of the drives scripts/test-windows.sh
// maps on Windows); every process-wide index is per drive, so each case gets a letter of its own.
class QuarantineApi : public ::testing::Test {
protected:
    std::string text(const std::string& rest) const { return TempDrives::text(letter, rest); }
    std::vector<std::string> listedPaths() const {
        std::vector<std::string> paths;
        for (const auto& file : Quarvel::getIsolateFiles(std::string(1, letter))) {
            paths.push_back(file.path);
        }
        std::ranges::sort(paths);
        return paths;
    }
    std::size_t storedCopies() const {
        return static_cast<std::size_t>(std::ranges::count_if(
            fs::directory_iterator(root / ".KVXISOLateDrive"),
            [](const fs::directory_entry& entry) { return entry.path().extension() == ".isofile"; }));
    }

    TempDrives drives;
    const char letter = drives.add();
    const fs::path root = drives.folder(letter);
};

TEST_F(QuarantineApi, ANativePathIsItsDriveForm) {
    TempDir::writeFile(root / "dir" / "a.txt", "payload");
    const std::string native = (root / "dir" / "a.txt").string();

    errno = -1;
    ASSERT_TRUE(Quarvel::isolateFile(native, "Found.This", true));
    EXPECT_EQ(errno, 0);
    EXPECT_FALSE(fs::exists(native));
    EXPECT_EQ(listedPaths(), std::vector<std::string>{text("dir\\a.txt")});
    ASSERT_TRUE(Quarvel::unisolateFile(text("dir\\a.txt")));
    EXPECT_EQ(TempDir::read(native), "payload");

    // Isolated in drive form, restored by a native text that names the same file.
    ASSERT_TRUE(Quarvel::isolateFile(text("dir\\a.txt"), "", true));
    ASSERT_TRUE(Quarvel::unisolateFile((root / "dir" / "." / "a.txt").string()));
    EXPECT_EQ(TempDir::read(native), "payload");
    EXPECT_TRUE(listedPaths().empty());
}

TEST_F(QuarantineApi, APathThatNoDriveHoldsIsRefusedWithEinval) {
    TempDir::writeFile(root / "inside" / "f", "x");
    TempDir::writeFile(root / "outside" / "f", "x");
    // Z is / unless mapped: map it into the test's folder, so that outside/ is on no drive.
    const quarvel::test::ScopedEnv confined("QUARVEL_DRIVES", std::string(1, letter) + "=" +
                                                                  (root / "inside").string() +
                                                                  ";Z=" + (root / "inside").string());
    // Refused before anything is walked: the relative ones name files that are there.
    const fs::path cwd = fs::current_path();
    fs::current_path(root / "inside");
    for (const std::string& path : {(root / "outside" / "f").string(), std::string("f"), std::string("./f"),
                                    std::string("\\\\server\\share\\f"), std::string()}) {
        SCOPED_TRACE(path);
        errno = 0;
        EXPECT_FALSE(Quarvel::isolateFile(path, "", false));
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(Quarvel::isolateFiles({{path, ""}}, false).front().error, EINVAL);
        errno = 0;
        EXPECT_FALSE(Quarvel::unisolateFile(path));
        EXPECT_EQ(errno, EINVAL);
        errno = 0;
        EXPECT_FALSE(Quarvel::purgeFile(path));
        EXPECT_EQ(errno, EINVAL);
    }
    fs::current_path(cwd);
    errno = 0;
    EXPECT_FALSE(Quarvel::isolateFile((root / "outside" / "f").string(), "", true));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_TRUE(fs::exists(root / "outside" / "f"));
    EXPECT_FALSE(fs::exists(root / "inside" / ".KVXISOLateDrive"));
}

TEST_F(QuarantineApi, PurgeRemovesTheCopyAndItsRecordAndNothingElse) {
    TempDir::writeFile(root / "a.txt", "first");
    TempDir::writeFile(root / "b.txt", "second");
    ASSERT_TRUE(Quarvel::isolateFile(text("a.txt"), "kept source", false));
    ASSERT_TRUE(Quarvel::isolateFile(text("b.txt"), "", true));

    errno = -1;
    ASSERT_TRUE(Quarvel::purgeFile((root / "a.txt").string())); // by its native path
    EXPECT_EQ(listedPaths(), std::vector<std::string>{text("b.txt")});
    EXPECT_EQ(storedCopies(), 1u);
    const std::string index = TempDir::read(root / ".KVXISOLateDrive" / "KVXISOLateFiles.desc");
    EXPECT_EQ(index.find("a.txt"), std::string::npos) << index;
    EXPECT_EQ(TempDir::read(root / "a.txt"), "first") << "the file itself is not the quarantine's";

    // Gone is gone; a text spelled otherwise names no copy.
    errno = 0;
    EXPECT_FALSE(Quarvel::purgeFile(text("a.txt")));
    EXPECT_EQ(errno, ENOENT);
    std::string lower = text("b.txt");
    lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
    errno = 0;
    EXPECT_FALSE(Quarvel::purgeFile(lower));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(Quarvel::unisolateFile(text("a.txt")));

    ASSERT_TRUE(Quarvel::purgeFile(text("b.txt")));
    EXPECT_TRUE(listedPaths().empty());
    EXPECT_EQ(storedCopies(), 0u);
    EXPECT_FALSE(fs::exists(root / "b.txt")) << "purging restores nothing";
}

// An index file this build cannot read is never rewritten: the copy goes, the file stays as it
// is (its stale entry is dropped by the first listing that can read it again).
TEST_F(QuarantineApi, PurgeLeavesAnUnreadableIndexAsItIs) {
    TempDir::writeFile(root / "a.txt", "first");
    ASSERT_TRUE(Quarvel::isolateFile(text("a.txt"), "", true));
    const fs::path indexFile = root / ".KVXISOLateDrive" / "KVXISOLateFiles.desc";
    const std::string unreadable = "22 serialization::archive 99 0 0 0 0 1 0 0\r\n";
    TempDir::writeFile(indexFile, unreadable);

    ASSERT_TRUE(Quarvel::purgeFile(text("a.txt")));
    EXPECT_EQ(storedCopies(), 0u);
    EXPECT_EQ(TempDir::read(indexFile), unreadable);
}

} // namespace

// Several files at once: a result and an errno per file, native paths as their drive form.
TEST_F(QuarantineApi, IsolateFilesGivesEachFileItsResultAndErrno) {
    TempDir::writeFile(root / "a.txt", "a");
    TempDir::writeFile(root / "b.txt", "b");
    const auto results = Quarvel::isolateFiles(
        {{(root / "a.txt").string(), "A"}, {text("missing.txt"), ""}, {text("b.txt"), "B"}, {"Q", ""}}, true);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_TRUE(results[0].isolated);
    EXPECT_EQ(results[0].error, 0);
    EXPECT_FALSE(results[1].isolated);
    EXPECT_EQ(results[1].error, ENOENT);
    EXPECT_TRUE(results[2].isolated);
    EXPECT_FALSE(results[3].isolated);
    EXPECT_EQ(results[3].error, EINVAL);
    EXPECT_FALSE(fs::exists(root / "b.txt"));
    EXPECT_EQ(listedPaths(), (std::vector<std::string>{text("a.txt"), text("b.txt")}));
    ASSERT_TRUE(Quarvel::unisolateFile(text("b.txt")));
    EXPECT_EQ(TempDir::read(root / "b.txt"), "b");
}

// A batch judges each file as isolateFile does: the same errno for the same path, a first
// request that no drive holds failing alone.
TEST_F(QuarantineApi, IsolateFilesAndIsolateFileGiveTheSameErrno) {
    TempDir::writeFile(root / "in" / "file.txt", "f");
    fs::create_directories(root / "folder");
    const struct {
        std::string path;
        int error;
    } cases[] = {
        {text("missing.txt"), ENOENT},
        {text("in\\file.txt\\below"), ENOENT}, // a file where a folder should be: nothing there
        {text("nowhere\\x"), ENOENT},
        {text("folder"), EISDIR},
        {"in\\file.txt", EINVAL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        errno = 0;
        EXPECT_FALSE(Quarvel::isolateFile(c.path, "", true));
        EXPECT_EQ(errno, c.error);
        const auto batch = Quarvel::isolateFiles({{c.path, ""}, {text("in\\file.txt"), ""}}, false);
        EXPECT_FALSE(batch[0].isolated);
        EXPECT_EQ(batch[0].error, c.error);
        EXPECT_TRUE(batch[1].isolated) << "the file after it is isolated all the same";
    }
    EXPECT_FALSE(fs::exists(root / ".KVXISOLateDrive" / "missing.txt"));
}

// One file named three ways in one batch is one record and one copy; each request has a result.
TEST_F(QuarantineApi, OneFileNamedSeveralWaysInABatchIsIsolatedOnce) {
    TempDir::writeFile(root / "in" / "f2", "payload");
    fs::create_directories(root / "in" / "sub");
    std::string lower = text("in\\f2");
    lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
    const auto results = Quarvel::isolateFiles({{"in\\f1", "no drive"},
                                                {text("in\\f2"), "first"},
                                                {lower, "second"},
                                                {text("in\\sub\\..\\f2"), "third"}},
                                               true);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[0].error, EINVAL);
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_TRUE(results[i].isolated) << i;
        EXPECT_EQ(results[i].error, 0) << i;
    }
    const auto listed = Quarvel::getIsolateFiles(std::string(1, letter));
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].path, text("in\\f2"));
    EXPECT_EQ(listed[0].info, "third") << "the last text, as with calls in that order";
    EXPECT_EQ(storedCopies(), 1u);
    EXPECT_FALSE(fs::exists(root / "in" / "f2"));
}

// Two names of one file that the text does not make one (a link beside it) stay two.
TEST_F(QuarantineApi, ALinkAndItsFileInABatchAreTwoFiles) {
    TempDir::writeFile(root / "in" / "g", "g");
    fs::create_symlink(root / "in" / "g", root / "in" / "link");
    const auto linked = Quarvel::isolateFiles({{text("in\\g"), ""}, {text("in\\link"), ""}}, false);
    EXPECT_TRUE(linked[0].isolated);
    EXPECT_TRUE(linked[1].isolated);
    EXPECT_EQ(storedCopies(), 2u);
}

// Restored elsewhere: the file lands in the folder under its own name, its own path stays as it
// is, and the record and copy go as after any restore.
TEST_F(QuarantineApi, UnisolateFileToPutsTheFileIntoAnotherFolder) {
    TempDir::writeFile(root / "in" / "a.txt", "payload");
    ASSERT_TRUE(Quarvel::isolateFile(text("in\\a.txt"), "Found", true));
    errno = -1;
    ASSERT_TRUE(Quarvel::unisolateFileTo(text("in\\a.txt"), text("look\\new"))); // made when missing
    EXPECT_EQ(errno, 0);
    EXPECT_EQ(TempDir::read(root / "look" / "new" / "a.txt"), "payload");
    EXPECT_FALSE(fs::exists(root / "in" / "a.txt"));
    EXPECT_TRUE(listedPaths().empty());
    EXPECT_EQ(storedCopies(), 0u);

    // A native folder; a file of that name there is replaced.
    TempDir::writeFile(root / "in" / "a.txt", "second");
    ASSERT_TRUE(Quarvel::isolateFile(text("in\\a.txt"), "", true));
    ASSERT_TRUE(Quarvel::unisolateFileTo((root / "in" / "a.txt").string(), (root / "look" / "new").string()));
    EXPECT_EQ(TempDir::read(root / "look" / "new" / "a.txt"), "second");

    // Refused, the copy stays: a folder no drive holds, a store, nothing quarantined.
    TempDir::writeFile(root / "in" / "b.txt", "b");
    ASSERT_TRUE(Quarvel::isolateFile(text("in\\b.txt"), "", true));
    const struct {
        std::string folder;
        int error;
    } refusals[] = {{"relative/folder", EINVAL}, {text(".KVXISOLateDrive"), EPERM}};
    for (const auto& c : refusals) {
        errno = 0;
        EXPECT_FALSE(Quarvel::unisolateFileTo(text("in\\b.txt"), c.folder)) << c.folder;
        EXPECT_EQ(errno, c.error) << c.folder;
    }
    errno = 0;
    EXPECT_FALSE(Quarvel::unisolateFileTo(text("in\\gone.txt"), text("look")));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(listedPaths(), std::vector<std::string>{text("in\\b.txt")});
}
