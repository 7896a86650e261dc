// An exclusive lock on a folder that every process of the system sees: the quarantine of a store
// is shared by all of them. The system releases it when the holder ends, however it ends.
#pragma once

#include "platform/ConfinedFolder.h"

#include <optional>
#include <string_view>

namespace quarvel::platform {

class FolderLock {
public:
    // Waits until the folder (a path text) is locked by this object alone. Nothing, with
    // lastError(), when the folder cannot be opened or locked.
    static std::optional<FolderLock> lock(std::string_view folder);
    // The same for a folder opened already (the lock is taken on that folder, whatever its path
    // names meanwhile).
    static std::optional<FolderLock> lock(const ConfinedFolder& folder);
    // Takes the lock only when no one holds it: nothing, with lastError() EWOULDBLOCK, when
    // another holder has it.
    static std::optional<FolderLock> tryLock(const ConfinedFolder& folder);

    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&&) = delete;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock();

private:
    explicit FolderLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};

} // namespace quarvel::platform
