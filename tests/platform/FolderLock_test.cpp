#include "platform/ConfinedFolder.h"
#include "platform/FolderLock.h"
#include "support/TempDir.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <thread>

using quarvel::platform::ConfinedFolder;
using quarvel::platform::FolderLock;
using quarvel::platform::NativePath;

namespace {

// The code a take of the folder's lock fails with from a thread of its own, 0 when it is free
// (the lock then given back at once).
int tryFromOtherThread(const ConfinedFolder& folder) {
    int code = -1;
    std::thread([&] {
        const auto taken = FolderLock::tryLock(folder);
        code = taken ? 0 : taken.error().code;
    }).join();
    return code;
}

} // namespace

// One holder at a time, whoever asks: the thread that holds the lock gets no second one, by
// either way of naming the folder, and neither does another thread.
TEST(FolderLock, ASecondTakeIsRefusedToTheHolderItselfToo) {
    quarvel::test::TempDir dir;
    const std::string path = dir.path().string();
    auto folder = ConfinedFolder::open(NativePath(path), ConfinedFolder::Missing::fail);
    ASSERT_TRUE(folder);
    {
        const auto held = FolderLock::lock(path);
        ASSERT_TRUE(held) << held.error().code;
        const auto again = FolderLock::tryLock(*folder);
        ASSERT_FALSE(again);
        EXPECT_EQ(again.error().code, EWOULDBLOCK);
        EXPECT_EQ(tryFromOtherThread(*folder), EWOULDBLOCK);
    }
    {
        const auto held = FolderLock::lock(*folder);
        ASSERT_TRUE(held) << held.error().code;
        const auto again = FolderLock::tryLock(*folder);
        ASSERT_FALSE(again);
        EXPECT_EQ(again.error().code, EWOULDBLOCK);
    }
    EXPECT_EQ(tryFromOtherThread(*folder), 0);
}

// The lock is its object's, not the taking thread's: taken on a thread that then ends, it stays
// held until the object goes, on another thread.
TEST(FolderLock, HeldUntilItsObjectGoesNotItsThread) {
    quarvel::test::TempDir dir;
    auto folder = ConfinedFolder::open(NativePath(dir.path().string()), ConfinedFolder::Missing::fail);
    ASSERT_TRUE(folder);
    std::optional<FolderLock> held;
    std::thread([&] {
        auto taken = FolderLock::tryLock(*folder);
        if (taken) {
            held.emplace(std::move(*taken));
        }
    }).join();
    ASSERT_TRUE(held);
    EXPECT_EQ(tryFromOtherThread(*folder), EWOULDBLOCK);
    const auto mine = FolderLock::tryLock(*folder);
    ASSERT_FALSE(mine);
    EXPECT_EQ(mine.error().code, EWOULDBLOCK);
    held.reset();
    EXPECT_EQ(tryFromOtherThread(*folder), 0);
    EXPECT_TRUE(FolderLock::tryLock(*folder));
}
