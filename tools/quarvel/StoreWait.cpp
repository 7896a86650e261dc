/*
 * Tries the lock of the user's own store quietly for a moment, then says who is being waited for
 * and blocks until it is free. The lock is not held on return: another process may take the store
 * before the operation does, so this only explains a delay and protects nothing. The operation
 * must still take its own lock.
 */
#include "StoreWait.h"

#include "Console.h"
#include "QuarantinePaths.h"
#include "platform/ConfinedFolder.h"
#include "platform/FileOwner.h"
#include "platform/FolderLock.h"
#include "util/StoreNames.h"

#include <cerrno>
#include <chrono>
#include <thread>

namespace quarvel::cli {
namespace {

// At one try every 20 ms, a second allows about 50 tries before the message appears.
constexpr auto kQuietWait = std::chrono::seconds(1);
constexpr auto kPollStep = std::chrono::milliseconds(20);

} // namespace

void waitForStore(char drive, std::string_view command) {
    const std::string letter(1, drive);
    const auto root =
        platform::ConfinedFolder::open(platform::NativePath::of(platform::DriveText(letter + ":\\")),
                                       platform::ConfinedFolder::Missing::fail);
    // The user's own store: the drive's where it is the user's, else the one of the user's own name.
    platform::Result<platform::ConfinedFolder> store = platform::failure(ENOENT, "openat");
    std::string folder = util::storeFolder(letter);
    // If the drive's root cannot be opened, the store keeps its initial ENOENT failure and leaves
    // by the same early return as a missing store.
    if (root) {
        store = root->openOwnFolder(util::kStoreFolderName);
        const auto user = platform::effectiveUserId();
        // The folder text changes together with the store that is opened, because the waiting
        // message names it. Without a user id there is no second name to try, and the first
        // failure stands.
        if (!store && user) {
            store = root->openOwnFolder(util::userStoreName(*user));
            folder = util::storeFolder(letter, util::userStoreName(*user));
        }
    }
    if (!store) {
        return;
    }
    // The steady clock keeps the wait at its length when the system time is changed.
    const auto until = std::chrono::steady_clock::now() + kQuietWait;
    while (std::chrono::steady_clock::now() < until) {
        const auto held = platform::FolderLock::tryLock(*store);
        // Only EWOULDBLOCK means that another process holds the lock. Polling on after any other
        // error would not help, so that error also ends the wait.
        if (held || held.error().code != EWOULDBLOCK) {
            return; // free now (released at once: the operation takes it itself)
        }
        std::this_thread::sleep_for(kPollStep);
    }
    Console::instance().err("quarvel " + std::string(command) +
                            ": waiting for another process that holds the quarantine " + folder + " (" +
                            nativeOf(folder) + ")");
    // This blocks with no time limit. The result is dropped in the same statement, since the lock
    // is wanted only as a signal that the other holder is done.
    static_cast<void>(platform::FolderLock::lock(*store));
}

} // namespace quarvel::cli
