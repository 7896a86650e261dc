// An exclusive lock on a folder that every process of the system sees: the quarantine of a store
// is shared by all of them. The system releases it when the holder ends, however it ends.
#pragma once

#include <optional>
#include <string_view>

namespace quarvel::platform {

class FolderLock {
public:
    // Waits until the folder (a path text) is locked by this object alone. Nothing, with
    // lastError(), when the folder cannot be opened or locked.
    static std::optional<FolderLock> lock(std::string_view folder);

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
