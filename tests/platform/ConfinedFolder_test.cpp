#include "SystemSide.h"
#include "platform/AtomicFile.h"
#include "platform/ConfinedFolder.h"
#include "platform/InputFile.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <system_error>

using quarvel::platform::AtomicFile;
using quarvel::platform::ConfinedFolder;
using quarvel::platform::NativePath;

// What is written into a folder held open lands in that folder, whatever its path names
// meanwhile: here a held folder is not renamed away (Windows refuses), or the file follows it
// (POSIX writes by the folder's descriptor); nothing lands in a folder put at the old path.
TEST(ConfinedFolder, AHeldFolderIsTheOneWrittenInto) {
    namespace fs = std::filesystem;
    quarvel::test::TempDir dir;
    const fs::path held = dir.path() / "held";
    const fs::path moved = dir.path() / "moved";
    fs::create_directory(held);
    auto folder = ConfinedFolder::open(NativePath(held.string()), ConfinedFolder::Missing::fail);
    ASSERT_TRUE(folder);

    std::error_code renameError;
    fs::rename(held, moved, renameError);
    EXPECT_EQ(!renameError, quarvel::test::heldFoldersCanBeRenamed()) << renameError.message();
    std::error_code removeError;
    fs::remove(held, removeError);
    EXPECT_EQ(fs::exists(held), static_cast<bool>(renameError)); // not removed while held either
    if (!renameError) {
        fs::create_directory(held); // another folder at the old path
    }

    AtomicFile file(std::move(*folder), "f");
    ASSERT_TRUE(file.isOpen());
    ASSERT_TRUE(file.write("x", 1));
    ASSERT_TRUE(file.commit(quarvel::platform::Durability::cached));
    const fs::path opened = renameError ? held : moved;
    EXPECT_TRUE(fs::exists(opened / "f"));
    if (!renameError) {
        EXPECT_FALSE(fs::exists(held / "f"));
    }
}

// A folder above the held one renamed and another put at its place (NTFS refuses that while the
// folder is held; POSIX and Wine allow it): what is written into the held folder lands in it or
// is refused, and what is read from it is its own, never the folder's now at the old path.
TEST(ConfinedFolder, NothingGoesThroughAFolderPutAtItsPlace) {
    namespace fs = std::filesystem;
    quarvel::test::TempDir dir;
    fs::create_directories(dir.path() / "p" / "held");
    auto folder =
        ConfinedFolder::open(NativePath((dir.path() / "p" / "held").string()), ConfinedFolder::Missing::fail);
    ASSERT_TRUE(folder);
    std::error_code renameError;
    fs::rename(dir.path() / "p", dir.path() / "q", renameError);
    if (renameError) {
        GTEST_SKIP() << "the folder above a held one is not renamed here: " << renameError.message();
    }
    const fs::path impostor = dir.path() / "p" / "held";
    fs::create_directories(impostor);
    quarvel::test::TempDir::writeFile(impostor / "g", "not the held folder's");

    const quarvel::platform::InputFile read(*folder, "g");
    EXPECT_FALSE(read.isOpen());
    AtomicFile file(std::move(*folder), "f");
    if (file.isOpen()) {
        ASSERT_TRUE(file.write("x", 1));
        ASSERT_TRUE(file.commit(quarvel::platform::Durability::cached));
        EXPECT_TRUE(fs::exists(dir.path() / "q" / "held" / "f"));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(impostor), {}), 1); // g alone
}
