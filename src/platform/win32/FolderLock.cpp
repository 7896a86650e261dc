// A folder is locked through mutexes named after the folder's identity (volume and file index),
// whatever path reached it: one in the session's namespace, always, and one in the global
// namespace, which every session sees, wherever the process may open it (a service, a scheduled
// task and a logged-on user then exclude one another on one store). The session's one keeps two
// processes of a session apart even when only one of them could have the global one. Both are
// made for the running user alone, and a global one another account made is left out: its name
// is open to anyone. The system abandons a mutex when its holder ends, and the next waiter takes
// it.
//
// A mutex belongs to the thread that took it: it would be taken again by that thread at once, and
// given up when that thread ends. So each lock holds its mutexes on a thread of its own, for as
// long as the lock lives: a second lock of the same folder waits for the first, from any thread,
// and a lock moved to another thread stays held.
#include "platform/FolderLock.h"

#include "platform/Drives.h"
#include "platform/FileIdentity.h"
#include "platform/win32/OwnerOnlyAccess.h"
#include "platform/win32/PathCalls.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>
#include <windows.h>

namespace quarvel::platform {
namespace {

// The folder's mutexes, in the order they are taken: the session's, then the global one where
// the system gives it.
Result<std::vector<win32::Handle>> folderMutexes(const FileIdentity& identity, const std::string& path) {
    auto access = win32::OwnerOnlyAccess::forProcessUser();
    if (!access) {
        return std::move(access).error();
    }
    std::vector<win32::Handle> mutexes;
    for (const char* space : {"Local\\", "Global\\"}) {
        char name[112];
        std::snprintf(name, sizeof name, "%squarvel-folder-%016llx-%016llx", space,
                      static_cast<unsigned long long>(identity.device),
                      static_cast<unsigned long long>(identity.file));
        const bool global = space[0] == 'G';
        win32::Handle mutex(::CreateMutexA(access->attributes(), FALSE, name));
        if (!mutex.valid()) {
            if (global) {
                break; // refused to this process, or made by another account for itself
            }
            return win32::systemFailure("CreateMutexA", path);
        }
        if (global && ::GetLastError() == ERROR_ALREADY_EXISTS) {
            const auto trusted = access->trustsOwnerOfObject(mutex.get());
            if (!trusted || !*trusted) {
                break;
            }
        }
        mutexes.push_back(std::move(mutex));
    }
    return mutexes;
}

// The thread that holds a lock's mutexes, from the wait until the lock is given back.
class MutexHolder {
public:
    // Waits up to waitMs for each mutex in turn on a thread of its own: EWOULDBLOCK when another
    // holder keeps one past that (the ones taken are given back).
    static Result<std::shared_ptr<MutexHolder>> take(std::vector<win32::Handle> mutexes, DWORD waitMs,
                                                     const std::string& path) {
        auto holder = std::make_shared<MutexHolder>(std::move(mutexes));
        std::promise<DWORD> waited;
        auto result = waited.get_future();
        try {
            holder->m_thread = start(holder.get(), waitMs, std::move(waited));
        } catch (const std::system_error& error) { // no thread to be had
            return failure(error.code().value(), "std::thread", path);
        }
        const DWORD outcome = result.get();
        if (outcome == WAIT_OBJECT_0) {
            return holder;
        }
        holder->m_thread.join();
        if (outcome == WAIT_TIMEOUT) {
            return failure(EWOULDBLOCK, "WaitForSingleObject", path);
        }
        return failure(win32::errnoOf(outcome), "WaitForSingleObject", path);
    }

    explicit MutexHolder(std::vector<win32::Handle> mutexes) : m_mutexes(std::move(mutexes)) {}
    MutexHolder(const MutexHolder&) = delete;
    MutexHolder& operator=(const MutexHolder&) = delete;
    ~MutexHolder() {
        if (m_thread.joinable()) {
            m_given.set_value();
            m_thread.join();
        }
    }

private:
    // The holding thread: takes the mutexes in turn, says how that went, and holds them until the
    // lock is given back.
    static std::thread start(MutexHolder* self, DWORD waitMs, std::promise<DWORD> waited) {
        return std::thread([self, waitMs, waited = std::move(waited)]() mutable {
            std::size_t taken = 0;
            DWORD outcome = WAIT_OBJECT_0;
            for (; taken < self->m_mutexes.size(); ++taken) {
                outcome = ::WaitForSingleObject(self->m_mutexes[taken].get(), waitMs);
                if (outcome != WAIT_OBJECT_0 && outcome != WAIT_ABANDONED) {
                    break;
                }
            }
            const bool held = taken == self->m_mutexes.size();
            if (held) {
                waited.set_value(WAIT_OBJECT_0);
                self->m_given.get_future().wait();
            } else {
                waited.set_value(outcome == WAIT_FAILED ? ::GetLastError() : outcome);
            }
            while (taken > 0) {
                ::ReleaseMutex(self->m_mutexes[--taken].get());
            }
        });
    }

    std::vector<win32::Handle> m_mutexes;
    std::promise<void> m_given;
    std::thread m_thread;
};

// A descriptor standing for the folder's mutex once held, or why it is not: EWOULDBLOCK when
// another holder keeps it past waitMs.
Result<int> lockNamed(const std::string& path, DWORD waitMs) {
    auto identity = fileIdentity(NativePath(path));
    if (!identity) {
        return std::move(identity).error();
    }
    auto mutexes = folderMutexes(*identity, path);
    if (!mutexes) {
        return std::move(mutexes).error();
    }
    auto holder = MutexHolder::take(std::move(*mutexes), waitMs, path);
    if (!holder) {
        return std::move(holder).error();
    }
    const int fd = win32::descriptorReleasing([held = std::move(*holder)]() mutable { held.reset(); });
    if (fd < 0) {
        return failure(EMFILE, "_open_osfhandle", path);
    }
    return fd;
}

} // namespace

Result<FolderLock> FolderLock::lock(std::string_view folder) {
    auto native = toNativePath(folder);
    if (!native) {
        return std::move(native).error();
    }
    const std::string& path = *native;
    if (path.empty() || (win32::getFileAttributes(path) & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return failure(path.empty() || win32::getFileAttributes(path) == INVALID_FILE_ATTRIBUTES ? ENOENT
                                                                                                 : ENOTDIR,
                       "GetFileAttributesW", folder);
    }
    auto fd = lockNamed(path, INFINITE);
    if (!fd) {
        return std::move(fd).error();
    }
    return FolderLock(Descriptor(*fd));
}

// The folder opened already is named by the path it was reached by; its handle keeps that path
// from naming another folder meanwhile.
Result<FolderLock> FolderLock::lock(const ConfinedFolder& folder) {
    auto fd = lockNamed(folder.resolvedPath(), INFINITE);
    if (!fd) {
        return std::move(fd).error();
    }
    return FolderLock(Descriptor(*fd));
}

Result<FolderLock> FolderLock::tryLock(const ConfinedFolder& folder) {
    auto fd = lockNamed(folder.resolvedPath(), 0);
    if (!fd) {
        return std::move(fd).error();
    }
    return FolderLock(Descriptor(*fd));
}

} // namespace quarvel::platform
