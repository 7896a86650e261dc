// Texts no platform call may act on: one holding NUL, which the system would read only up to it
// (so "x<NUL>y" would name the file x), and network names, which are not used. Every call that
// takes a path text refuses both alike on every system, and leaves the folder as it was.
#include "platform/ConfinedFolder.h"
#include "platform/FileAttributes.h"
#include "platform/FileCopy.h"
#include "platform/FileIdentity.h"
#include "platform/FileOwner.h"
#include "platform/FileRemoval.h"
#include "platform/FileStamp.h"
#include "platform/FileStatus.h"
#include "platform/FileTimes.h"
#include "platform/FolderCreation.h"
#include "platform/FolderListing.h"
#include "platform/FolderLock.h"
#include "platform/InputFile.h"
#include "platform/SharedFile.h"
#include "platform/TextFile.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace quarvel::platform;

namespace {

// Returns a set so that comparisons do not depend on the order in which the directory lists its
// entries.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The error number a call failed with, 0 when it succeeded.
template <class T> int codeOf(const Result<T>& result) {
    return result ? 0 : result.error().code;
}
// A call that says only whether it found something: -1 when it did not.
int quietCode(bool found) {
    return found ? 0 : -1;
}

TEST(PathTextRefusals, NulAndNetworkNamesAreRefusedByEveryCall) {
    const quarvel::test::TempDir temp;
    const std::string x = temp.write("x", "x's bytes");
    const std::string other = temp.write("other", "other bytes");
    const auto identity = fileIdentity(NativePath(x));
    ASSERT_TRUE(identity);

    struct Text {
        const char* what;
        std::string text;
        int error;
    };
    const std::vector<Text> texts = {
        {"x with a tail after NUL", x + std::string(1, '\0') + "y", EINVAL},
        {"a network name", "\\\\server\\share\\x", ENOENT},
        {"x in the long form", "\\\\?\\" + x, ENOENT},
    };

    // Each call with the error number it failed with; `quiet` calls answer without one,
    // and for `goneIsDone` ones a text naming nowhere has nothing to remove, which is done.
    struct Call {
        const char* name;
        std::function<int(const std::string&)> call; // 0 when it gave or did something
        bool quiet = false;
        bool goneIsDone = false;
    };
    const std::vector<Call> calls = {
        {"isFolder", [](const std::string& t) { return quietCode(isFolder(t)); }, true},
        {"pathExists", [](const std::string& t) { return quietCode(pathExists(t)); }, true},
        {"pathKind", [](const std::string& t) { return quietCode(pathKind(t) != PathKind::missing); }, true},
        {"createFolder", [](const std::string& t) { return codeOf(createFolder(t)); }},
        {"removeFile", [](const std::string& t) { return codeOf(removeFile(t)); }},
        {"findEntries",
         [](const std::string& t) {
             std::vector<FolderEntry> entries;
             return codeOf(findEntries(t, entries));
         }},
        {"setFileAttributes",
         [](const std::string& t) { return codeOf(setFileAttributes(t, kAttributeHidden)); }},
        {"fileAttributes", [](const std::string& t) { return codeOf(fileAttributes(t)); }},
        {"copyFile from", [&](const std::string& t) { return codeOf(copyFile(t, temp.native() + "/copy")); }},
        {"copyFile onto", [&](const std::string& t) { return codeOf(copyFile(other, t)); }},
        {"resolvedPath", [](const std::string& t) { return codeOf(resolvedPath(t)); }},
        {"removeFileIfSame", [&](const std::string& t) { return codeOf(removeFileIfSame(t, *identity)); }},
        {"standingEntry", [](const std::string& t) { return codeOf(standingEntry(t)); }},
        {"fileStamp", [](const std::string& t) { return codeOf(fileStamp(t)); }},
        {"modificationTime", [](const std::string& t) { return codeOf(modificationTime(t)); }},
        {"fileSize", [](const std::string& t) { return codeOf(fileSize(t)); }},
        {"fileCreationFileTime", [](const std::string& t) { return codeOf(fileCreationFileTime(t)); }},
        {"listFolderFiles",
         [](const std::string& t) {
             std::vector<FolderFile> files;
             return codeOf(listFolderFiles(t, files));
         }},
        {"FolderLock::lock", [](const std::string& t) { return codeOf(FolderLock::lock(t)); }},
        {"createFolders", [](const std::string& t) { return codeOf(createFolders(t)); }},
        {"removeTree", [](const std::string& t) { return codeOf(removeTree(t)); }, false, true},
        {"readFileBytes", [](const std::string& t) { return codeOf(readFileBytes(t)); }},
        {"writeTextFileAtomically",
         [](const std::string& t) { return codeOf(writeTextFileAtomically(t, "new")); }},
        {"SharedFile::open w", [](const std::string& t) { return codeOf(SharedFile::open(t, "w")); }},
        {"SharedFile::open a", [](const std::string& t) { return codeOf(SharedFile::open(t, "a")); }},
        {"ConfinedFolder::open",
         [](const std::string& t) {
             return codeOf(
                 ConfinedFolder::open(NativePath::of(DriveText(t)), ConfinedFolder::Missing::create));
         }},
        {"ConfinedFolder::openEntry",
         [](const std::string& t) {
             return codeOf(ConfinedFolder::openEntry(NativePath::of(DriveText(t)), true));
         }},
    };

    for (const auto& text : texts) {
        for (const auto& call : calls) {
            SCOPED_TRACE(std::string(call.name) + " on " + text.what);
            const int code = call.call(text.text);
            if (call.goneIsDone && text.error == ENOENT) {
                EXPECT_EQ(code, 0);
            } else if (call.quiet) {
                EXPECT_NE(code, 0);
            } else {
                EXPECT_EQ(code, text.error);
            }
            EXPECT_EQ(namesIn(temp.path()), (std::set<std::string>{"other", "x"}));
            EXPECT_EQ(quarvel::test::TempDir::read(x), "x's bytes");
            EXPECT_EQ(fileAttributes(x).value_or(0) & kAttributeHidden, 0u);
        }
    }
}

// Names that are devices in every folder on Windows name no file there, as on POSIX, where they
// are names like any other (and no file holds them here): nothing finds, opens or reads one.
TEST(PathTextRefusals, DeviceNamesNameNoFile) {
    const quarvel::test::TempDir temp;
    for (const std::string name : {"nul", "CON", "con.txt", "aux .log", "Com1", "lpt9.x.y", "conout$"}) {
        SCOPED_TRACE(name);
        const std::string text = temp.native() + "\\" + name;
        EXPECT_FALSE(pathExists(text));
        EXPECT_EQ(pathKind(text), PathKind::missing);
        const InputFile input(text);
        ASSERT_FALSE(input.isOpen());
        EXPECT_EQ(input.openError().code, ENOENT);
        EXPECT_EQ(codeOf(fileAttributes(text)), ENOENT);
        EXPECT_EQ(codeOf(fileStamp(text)), ENOENT);
    }
    EXPECT_TRUE(namesIn(temp.path()).empty());
    // Names that only begin like one are files as any other.
    const std::string console = temp.write("console", "bytes");
    EXPECT_TRUE(InputFile(console).isOpen());
}

} // namespace
