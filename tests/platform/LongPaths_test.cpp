// Paths past 260 characters, where Windows' short form stops: a tree and a file there are made,
// read, listed, copied and removed by path texts, also through ".", ".." and '/'.
#include "platform/AtomicFile.h"
#include "platform/FileCopy.h"
#include "platform/FileRemoval.h"
#include "platform/FileStatus.h"
#include "platform/FolderCreation.h"
#include "platform/FolderListing.h"
#include "platform/TextFile.h"
#include "support/TempDrives.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace quarvel::platform;

// Five folders of 60 characters under the drive's root, then `name`.
std::string deepText(char c, const std::string& name = "") {
    std::string rest;
    for (char letter = 'a'; letter < 'f'; ++letter) {
        rest += std::string(60, letter) + "\\";
    }
    return TempDrives::text(c, rest + name);
}

// The deep tree of a drive, made at once and removed when the test ends, failed or not: the
// runtime's own file calls, which clear a drive's folder for the next test, stop at the short limit.
class DeepTree {
public:
    explicit DeepTree(char c) : m_top(TempDrives::text(c, std::string(60, 'a'))) {
        EXPECT_TRUE(createFolders(deepText(c)));
    }
    DeepTree(const DeepTree&) = delete;
    DeepTree& operator=(const DeepTree&) = delete;
    ~DeepTree() { EXPECT_TRUE(removeTree(m_top)); }

private:
    std::string m_top;
};

void writeFile(const std::string& path, const std::string& bytes) {
    AtomicFile file(path);
    const auto written = file.write(bytes.data(), bytes.size());
    ASSERT_TRUE(written) << written.error().step << " " << written.error().code << " "
                         << written.error().path;
    const auto committed = file.commit();
    ASSERT_TRUE(committed) << committed.error().step << " " << committed.error().code << " "
                           << committed.error().path;
}

TEST(LongPaths, ATreePastTheLimitIsMadeReadListedCopiedAndRemoved) {
    TempDrives drives;
    const char c = drives.add();
    const std::string folder = deepText(c);
    ASSERT_GT(folder.size(), 300u);
    const DeepTree tree(c);
    EXPECT_TRUE(isFolder(folder));
    const std::string one = folder + std::string(40, 'g');
    ASSERT_TRUE(createFolder(one)); // a folder past the shorter limit folders have
    EXPECT_TRUE(isFolder(one));

    const std::string file = folder + "file.bin";
    writeFile(file, "deep");
    EXPECT_TRUE(pathExists(file));
    EXPECT_EQ(fileSize(file).value(), 4);
    EXPECT_EQ(readFileBytes(file).value(), "deep");

    std::vector<FolderFile> files;
    ASSERT_TRUE(listFolderFiles(folder, files));
    ASSERT_EQ(files.size(), 2u);
    const FolderFile& listed = files[0].name == "file.bin" ? files[0] : files[1];
    EXPECT_EQ(listed.name, "file.bin");
    EXPECT_TRUE(listed.regular);
    EXPECT_EQ(listed.size, 4);
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(findEntries(folder + "*.bin", entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "file.bin");

    const std::string copy = folder + "copy.bin";
    ASSERT_TRUE(copyFile(file, copy));
    EXPECT_EQ(readFileBytes(copy).value(), "deep");
    ASSERT_TRUE(removeFile(copy));
    EXPECT_FALSE(pathExists(copy));

    ASSERT_TRUE(removeTree(TempDrives::text(c, std::string(60, 'a'))));
    EXPECT_FALSE(pathExists(file));
    EXPECT_FALSE(pathExists(TempDrives::text(c, std::string(60, 'a'))));
}

// A long text with ".", ".." or '/' names what its short form would.
TEST(LongPaths, DotsAndSlashesPastTheLimitMeanWhatTheyMeanInShortPaths) {
    TempDrives drives;
    const char c = drives.add();
    const DeepTree tree(c);
    writeFile(deepText(c, "file.bin"), "deep");
    const std::string last(60, 'e');
    std::string slashed = deepText(c, "file.bin");
    std::replace(slashed.begin() + 3, slashed.end(), '\\', '/');
    for (const std::string& path :
         {deepText(c, "..\\" + last + "\\file.bin"), deepText(c, ".\\file.bin"), slashed}) {
        SCOPED_TRACE(path);
        ASSERT_GT(path.size(), 300u);
        EXPECT_EQ(fileSize(path).value_or(-1), 4);
        EXPECT_EQ(readFileBytes(path).value_or(""), "deep");
    }
    // Made and removed through "..".
    const std::string through = deepText(c, "..\\" + last + "\\made.bin");
    writeFile(through, "made");
    EXPECT_EQ(readFileBytes(deepText(c, "made.bin")).value_or(""), "made");
    ASSERT_TRUE(removeFile(through));
    EXPECT_FALSE(pathExists(deepText(c, "made.bin")));
}

} // namespace
