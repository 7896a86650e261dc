#include "SystemSide.h"
#include "platform/AtomicFile.h"
#include "platform/ConfinedFolder.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <system_error>

using quarvel::platform::AtomicFile;
using quarvel::platform::ConfinedFolder;

// What is written into a folder held open lands in that folder, whatever its path names
// meanwhile: here a held folder is not renamed away (Windows refuses), or the file follows it
// (POSIX writes by the folder's descriptor); nothing lands in a folder put at the old path.
TEST(ConfinedFolder, AHeldFolderIsTheOneWrittenInto) {
    namespace fs = std::filesystem;
    quarvel::test::TempDir dir;
    const fs::path held = dir.path() / "held";
    const fs::path moved = dir.path() / "moved";
    fs::create_directory(held);
    auto folder = ConfinedFolder::open(held.string(), ConfinedFolder::Missing::fail);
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
