/*
 * Runs copyFile on real files and checks what the target ends up with: bytes, permissions,
 * modification time and attributes. The tests work in the fixture's folder, m_dir, apart from the
 * drive-form one, which makes its own drive. Failures are compared by error number, and afterwards
 * the old target and the number of entries show that nothing was changed or left behind.
 */
#include "platform/FileAttributes.h"
#include "platform/FileCopy.h"
#include "support/ScopedEnv.h"
#include "support/SystemCalls.h"
#include "support/TempDirTest.h"
#include "support/TempDrives.h"

#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>

namespace fs = std::filesystem;
using quarvel::platform::copyFile;

namespace {

// The error number a copy failed with, 0 when it was made.
int codeOf(const quarvel::platform::Result<void>& copied) {
    return copied ? 0 : copied.error().code;
}

class FileCopyTest : public quarvel::test::TempDirTest {
protected:
    // The assertion returns from this helper only, so a test carries on after a time that could
    // not be set.
    static void setModificationTime(const std::string& file, std::int64_t seconds, long nanoseconds) {
        ASSERT_TRUE(quarvel::test::setModificationTime(file, seconds, nanoseconds)) << file;
    }
    static fs::file_time_type modificationTime(const std::string& file) { return fs::last_write_time(file); }
    // Counts what lies directly in the folder, subfolders as one entry each and their contents not
    // at all.
    std::size_t entries() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()));
    }
};

} // namespace

TEST_F(FileCopyTest, CopiesToANewTarget) {
    // Since 7 is odd, the pattern runs through all 256 byte values before it repeats: index 37
    // gives 259, stored as 3. Zero bytes and line ends are therefore among the content, and a copy
    // that treats it as text would show.
    std::string content(200000, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<char>(i * 7);
    }
    put(path("src"), content);
    // Mode 0640 is not what a new file gets under the common umask of 022 (0644), so a match means
    // the mode was carried over.
    fs::permissions(path("src"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(codeOf(copyFile(path("src"), path("dst"))), 0);
    EXPECT_EQ(bytes(path("dst")), content);
    EXPECT_EQ(fs::status(path("dst")).permissions(), fs::status(path("src")).permissions());
    EXPECT_EQ(entries(), 2u) << "no temporary file left behind";
}

TEST_F(FileCopyTest, AReadOnlySourceGivesAReadOnlyCopy) {
    put(path("src"), "frozen");
    // Mode 0440 has no owner write, yet the copy must still receive its bytes before it ends up
    // that way.
    fs::permissions(path("src"), fs::perms::owner_read | fs::perms::group_read);
    ASSERT_EQ(codeOf(copyFile(path("src"), path("dst"))), 0);
    EXPECT_EQ(fs::status(path("dst")).permissions(), fs::status(path("src")).permissions());
    EXPECT_EQ(fs::status(path("dst")).permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(bytes(path("dst")), "frozen");
}

TEST_F(FileCopyTest, ReplacesAnExistingTargetWhole) {
    // The new content is the shorter one: written over the old without truncating, it would leave
    // "shorth longer old content".
    put(path("src"), "short");
    put(path("dst"), "a much longer old content");
    ASSERT_TRUE(copyFile(path("src"), path("dst")));
    EXPECT_EQ(bytes(path("dst")), "short");
    EXPECT_EQ(bytes(path("src")), "short");
}

TEST_F(FileCopyTest, ReplacesALinkAtTheTargetWithoutFollowingIt) {
    put(path("src"), "new");
    put(path("victim"), "keep me");
    // Writing through the link would put "new" into victim and leave dst a link, so both are
    // checked below.
    fs::create_symlink(path("victim"), path("dst"));
    ASSERT_TRUE(copyFile(path("src"), path("dst")));
    EXPECT_FALSE(fs::is_symlink(path("dst")));
    EXPECT_EQ(bytes(path("dst")), "new");
    EXPECT_EQ(bytes(path("victim")), "keep me");
}

TEST_F(FileCopyTest, FailuresLeaveTheTargetAsItWas) {
    put(path("src"), "content");
    put(path("dst"), "old");
    fs::create_directory(m_dir / "folder");
    struct Case {
        std::string source;
        std::string target;
        int error;
    };
    // A folder is refused on either side with EACCES, while a missing source, parent folder or
    // drive gives ENOENT.
    const Case cases[] = {
        {path("missing"), path("dst"), ENOENT}, {path("folder"), path("dst"), EACCES},
        {path("src"), path("folder"), EACCES},  {path("src"), path("no/such/dir/dst"), ENOENT},
        {path("src"), "Q:\\dst", ENOENT},
    };
    // With the variable unset no table maps Q, whatever the environment running the tests has set.
    const quarvel::test::ScopedEnv noDrives("QUARVEL_DRIVES", std::nullopt);
    for (const Case& c : cases) {
        EXPECT_EQ(codeOf(copyFile(c.source, c.target)), c.error) << c.source << " -> " << c.target;
    }
    EXPECT_EQ(bytes(path("dst")), "old");
    // A target folder is not taken as a place to copy into: src must not appear inside it.
    EXPECT_TRUE(fs::is_empty(m_dir / "folder"));
    // The three are src, dst and folder, so a failed copy leaves no temporary file either.
    EXPECT_EQ(entries(), 3u);
}

TEST_F(FileCopyTest, DriveFormPaths) {
    TempDrives drives;
    const char c = drives.add();
    TempDrives::write(drives.folder(c) / "src", "drive");
    // Turns the capital into its small letter, 'D' to 'd' for example, so the target differs from
    // the usual form in both letter case and separator.
    const std::string lower(1, static_cast<char>(c - 'A' + 'a'));
    ASSERT_EQ(codeOf(copyFile(TempDrives::text(c, "src"), lower + ":/dst")), 0);
    EXPECT_EQ(TempDrives::read(drives.folder(c) / "dst"), "drive");
}

TEST_F(FileCopyTest, CopyOntoTheSameFileUnderAnotherNameFails) {
    put(path("src"), "only copy");
    fs::create_directory(m_dir / "sub");
    fs::create_hard_link(path("src"), path("hard"));
    const auto links = fs::hard_link_count(path("src"));
    // Neither target equals the source as text, so the match has to be found from the file itself.
    // The first needs sub to exist, as the system resolves ".." in a native path through the real
    // folder.
    for (const std::string& target : {path("sub/../src"), path("hard")}) {
        EXPECT_EQ(codeOf(copyFile(path("src"), target)), EINVAL) << target;
    }
    // Replacing one name with a fresh copy would drop the count from 2 to 1 even though the bytes
    // still matched.
    EXPECT_EQ(fs::hard_link_count(path("src")), links) << "the file itself is still the one at both names";
    EXPECT_EQ(bytes(path("src")), "only copy");
}

TEST_F(FileCopyTest, TheCopyKeepsTheSourcesModificationTime) {
    put(path("src"), "last line\n");
    put(path("dst"), "an older backup");
    setModificationTime(path("src"), 1640000000, 123456700); // in 100 ns steps, which every system keeps
    // A day later than the source, so a target that kept its own time could not pass.
    setModificationTime(path("dst"), 1640000000 + 86400, 0);
    const auto lastLine = modificationTime(path("src"));
    ASSERT_EQ(codeOf(copyFile(path("src"), path("dst"))), 0);
    EXPECT_EQ(modificationTime(path("dst")), lastLine) << "onto an existing target";

    // A new target, from a read-only source whose copy is read-only too.
    fs::permissions(path("src"), fs::perms::owner_read);
    ASSERT_EQ(codeOf(copyFile(path("src"), path("new"))), 0);
    EXPECT_EQ(modificationTime(path("new")), lastLine);
    EXPECT_EQ(modificationTime(path("src")), lastLine) << "the source is left alone";
}

// The copy has the source's attributes, as many as it has.
TEST_F(FileCopyTest, TheCopyHasTheSourcesAttributes) {
    using namespace quarvel::platform;
    const struct {
        std::optional<std::uint32_t> source; // none recorded when not given
        std::uint32_t copy;
    } rows[] = {
        {std::nullopt, kAttributeArchive},
        {0x26u, 0x26u},
        {0x21u, 0x21u},
        {0x27u, 0x27u},
    };
    int n = 0;
    for (const auto& row : rows) {
        const std::string source = path("src" + std::to_string(n));
        // The number goes up only here, after the source has used it, so each row has its own
        // pair: src0 with dst0, then src1 with dst1.
        const std::string target = path("dst" + std::to_string(n++));
        put(source, "marked");
        if (row.source) {
            ASSERT_TRUE(setFileAttributes(source, *row.source));
        }
        ASSERT_EQ(codeOf(copyFile(source, target)), 0);
        EXPECT_EQ(fileAttributes(target), row.copy) << target;
        // A source with nothing recorded reads as archive, the value a plain file reports, both
        // before and after the copy.
        EXPECT_EQ(fileAttributes(source), row.source.value_or(kAttributeArchive)) << source;
    }
}
