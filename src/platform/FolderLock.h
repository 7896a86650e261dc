// An exclusive lock on a folder that every process of the system sees: the quarantine of a store
// is shared by all of them. The system releases it when the holder ends, however it ends.
#pragma once

#include "platform/ConfinedFolder.h"
#include "platform/Descriptor.h"

#include <optional>
#include <string_view>
#include <utility>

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

    FolderLock(FolderLock&& other) noexcept = default;
    FolderLock& operator=(FolderLock&&) = delete;

private:
    explicit FolderLock(Descriptor fd) : m_fd(std::move(fd)) {}
    Descriptor m_fd; // closing it releases the lock
};

} // namespace quarvel::platform
