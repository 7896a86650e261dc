// An exclusive lock on a folder that every process of the system sees: the quarantine of a store
// is shared by all of them. The system releases it when the holder ends, however it ends.
#pragma once

#include "platform/ConfinedFolder.h"
#include "platform/Descriptor.h"
#include "platform/Result.h"

#include <optional>
#include <string_view>
#include <utility>

namespace quarvel::platform {

class FolderLock {
public:
    // Waits until the folder (a path text) is locked by this object alone. An error when
    // the folder cannot be opened or locked.
    static Result<FolderLock> lock(std::string_view folder);
    // The same for a folder opened already (the lock is taken on that folder, whatever its path
    // names meanwhile).
    static Result<FolderLock> lock(const ConfinedFolder& folder);
    // Takes the lock only when no one holds it: EWOULDBLOCK when another
    // holder has it.
    static Result<FolderLock> tryLock(const ConfinedFolder& folder);

    FolderLock(FolderLock&& other) noexcept = default;
    FolderLock& operator=(FolderLock&&) = delete;

private:
    explicit FolderLock(Descriptor fd) : m_fd(std::move(fd)) {}
    Descriptor m_fd; // closing it releases the lock
};

} // namespace quarvel::platform
