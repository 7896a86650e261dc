#include "platform/AtomicFile.h"

#include "platform/Drives.h"
#include "platform/posix/BackgroundClose.h"
#include "platform/posix/Descriptor.h"
#include "platform/posix/Nanoseconds.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::platform {
namespace {

// Write-back of a file flushed while it is written starts every this many bytes: large enough
// for the device to take big requests, small enough that the last step's flush is short.
constexpr std::uint64_t kWriteBackStep = 8 << 20;

std::string randomName() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
    return std::string(kTemporaryNamePrefix) + text;
}

} // namespace

AtomicFile::AtomicFile(std::string_view target) {
    const auto native = toNativePath(target);
    if (!native || native->empty() || native->back() == '/') {
        m_openError = native ? failure(ENOENT, "openat", target) : native.error();
        return;
    }
    const auto slash = native->rfind('/');
    const std::string folder = slash == std::string::npos ? "." : native->substr(0, slash == 0 ? 1 : slash);
    m_name = slash == std::string::npos ? *native : native->substr(slash + 1);
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        m_openError = errnoFailure("open", folder);
        return;
    }
    m_folder = ConfinedFolder::adopt(fd);
    create();
}

AtomicFile::AtomicFile(ConfinedFolder folder, std::string_view name, Exposure exposure)
    : AtomicFile(std::move(folder), name, exposure, {}) {}

AtomicFile::AtomicFile(ConfinedFolder folder, std::string_view name, Exposure exposure,
                       TemporaryNotice notice)
    : m_notice(std::move(notice)), m_folder(std::move(folder)), m_name(name),
      m_removeFirst(exposure == Exposure::noneUntilPlaced) {
    if (m_name.empty() || m_name.find('/') != std::string::npos) {
        m_openError = failure(EINVAL, "openat", m_name);
        return;
    }
    create();
}

void AtomicFile::create() {
    const int folder = m_folder->descriptor();
    // Unnamed first: a kill before commit leaves nothing behind.
    m_fd.reset(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (m_fd.valid()) {
        m_unnamed = true;
        return;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
        m_openError = errnoFailure("openat", m_name);
        return;
    }
    if (m_removeFirst) {
        removeLeftovers();
    }
    // Outside a store, a temporary is readable by nobody from its creation to its placing.
    const mode_t mode = m_removeFirst ? 0 : 0666;
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string candidate = randomName();
        if (m_notice) {
            if (auto noticed = m_notice(candidate); !noticed) {
                m_openError = std::move(noticed).error();
                if (m_openError.code == 0) {
                    m_openError.code = EIO;
                }
                return;
            }
        }
        m_fd.reset(::openat(folder, candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (m_fd.valid()) {
            m_temporary = std::move(candidate);
            return;
        }
        if (errno != EEXIST) {
            m_openError = errnoFailure("openat", candidate);
            return;
        }
    }
    m_openError = failure(EEXIST, "openat", m_name);
}

Result<void> AtomicFile::setPermissions(unsigned permissions) {
    return setExactPermissions(permissions | S_IRUSR | S_IWUSR);
}

Result<void> AtomicFile::setAccessList(const std::string&) {
    if (!m_fd.valid()) {
        return fail(notOpen());
    }
    return {}; // the permission bits are the whole list here
}

Result<void> AtomicFile::keepFromOthers() {
    if (!m_fd.valid()) {
        return fail(notOpen());
    }
    return {}; // the permission bits say it, and a store's folder (mode 0700) keeps others out
}

Result<void> AtomicFile::setExactPermissions(unsigned permissions) {
    if (m_removeFirst && !m_unnamed && m_fd.valid()) {
        m_deferredMode = permissions & 07777; // the name stays unreadable until it is the target's
        return {};
    }
    if (!m_fd.valid()) {
        return fail(notOpen());
    }
    if (::fchmod(m_fd.get(), static_cast<mode_t>(permissions & 07777)) != 0) {
        return fail(errnoFailure("fchmod", m_name));
    }
    return {};
}

Result<void> AtomicFile::setModificationTime(std::int64_t modifiedNs) {
    const timespec times[2] = {{0, UTIME_OMIT}, posix::timespecOf(modifiedNs)};
    if (!m_fd.valid()) {
        return fail(notOpen());
    }
    if (::futimens(m_fd.get(), times) != 0) {
        return fail(errnoFailure("futimens", m_name));
    }
    return {};
}

Result<void> AtomicFile::setOwnerWherePermitted(unsigned user, unsigned group) {
    if (::geteuid() != 0) {
        return {};
    }
    if (!m_fd.valid()) {
        return fail(notOpen());
    }
    if (::fchown(m_fd.get(), static_cast<uid_t>(user), static_cast<gid_t>(group)) != 0) {
        return fail(errnoFailure("fchown", m_name));
    }
    return {};
}

bool AtomicFile::hasBirthTime() const {
    struct statx status {};
    return m_fd.valid() && ::statx(m_fd.get(), "", AT_EMPTY_PATH, STATX_BTIME, &status) == 0 &&
           (status.stx_mask & STATX_BTIME) != 0;
}

namespace {

// A temporary that a killed writer left: the prefix, a regular file of the running user with no
// permission bits and no other name.
bool isLeftover(std::string_view name, const struct stat& status) {
    return name.starts_with(kTemporaryNamePrefix) && S_ISREG(status.st_mode) &&
           status.st_uid == ::geteuid() && (status.st_mode & 07777) == 0 && status.st_nlink == 1;
}

} // namespace

Result<bool> AtomicFile::removeLeftover(const ConfinedFolder& folder, std::string_view name) {
    const std::string text(name);
    if (text.empty() || text.find('/') != std::string::npos) {
        return failure(EINVAL, "unlinkat", text);
    }
    struct stat status {};
    if (::fstatat(folder.descriptor(), text.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) {
            return false;
        }
        return errnoFailure("fstatat", text);
    }
    if (!isLeftover(text, status)) {
        return failure(EEXIST, "fstatat", text); // not a temporary of this kind (any more): it stays
    }
    if (::unlinkat(folder.descriptor(), text.c_str(), 0) != 0 && errno != ENOENT) {
        return errnoFailure("unlinkat", text);
    }
    return true;
}

void AtomicFile::removeLeftovers() const {
    const int folder = m_folder->descriptor();
    Descriptor listed(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR* dir = listed.valid() ? ::fdopendir(listed.get()) : nullptr;
    if (dir == nullptr) {
        return; // a folder that cannot be listed keeps them; nothing else depends on it
    }
    listed.release(); // the folder stream's now
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        struct stat status {};
        if (!name.starts_with(kTemporaryNamePrefix) || name == m_temporary ||
            ::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            continue;
        }
        if (isLeftover(name, status)) {
            ::unlinkat(folder, entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

// Marks the file failed, keeping the first failure for the steps after it.
Error AtomicFile::fail(Error error) {
    if (!m_failed) {
        m_failure = error;
    }
    m_failed = true;
    return error;
}

// Why the file never opened.
Error AtomicFile::notOpen() const {
    return m_openError.code != 0 ? m_openError : failure(EBADF, "openat", m_name);
}

AtomicFile::~AtomicFile() {
    discard();
    closeInBackground(std::move(m_replaced));
}

void AtomicFile::discard() {
    m_fd.reset();
    if (!m_temporary.empty()) {
        ::unlinkat(m_folder->descriptor(), m_temporary.c_str(), 0);
        m_temporary.clear();
    }
}

Result<void> AtomicFile::write(const void* data, std::size_t size) {
    if (!m_fd.valid()) {
        return fail(notOpen());
    }
    if (m_failed) {
        return m_failure;
    }
    if (!posix::writeAll(m_fd.get(), data, size)) {
        return fail(errnoFailure("write", m_name));
    }
    m_written += static_cast<std::uint64_t>(size);
    if (m_flushWhileWriting) {
        startWriteBack();
    }
    return {};
}

// Starts writing to the disk what was written since the last start, once that is a step's worth.
// Only a head start: the flush at commit is what makes sure, and reports any write error.
void AtomicFile::startWriteBack() {
    const std::uint64_t pending = m_written - m_writtenBackTo;
    if (pending < kWriteBackStep) {
        return;
    }
    if (::sync_file_range(m_fd.get(), static_cast<off64_t>(m_writtenBackTo), static_cast<off64_t>(pending),
                          SYNC_FILE_RANGE_WRITE) != 0 &&
        (errno == ENOSYS || errno == EINVAL || errno == ESPIPE)) {
        m_flushWhileWriting = false; // not on this file system: the commit flushes it all
    }
    m_writtenBackTo = m_written;
}

// Gives the unnamed file a name: the target's when nothing stands there, else a temporary one
// that commit renames over the target.
Result<void> AtomicFile::linkIntoPlace() {
    const int folder = m_folder->descriptor();
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd.get());
    const auto link = [&](const std::string& name) {
        if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return 0;
        }
        if (errno == ENOENT) { // no /proc: the descriptor itself, which needs the privilege to do so
            if (::linkat(m_fd.get(), "", folder, name.c_str(), AT_EMPTY_PATH) == 0) {
                return 0;
            }
        }
        return errno;
    };
    int error = link(m_name);
    // Outside a store the old target goes first: a temporary name would leave a readable copy
    // when the writer is killed before the rename.
    for (int attempt = 0; m_removeFirst && error == EEXIST && attempt < 16; ++attempt) {
        closeInBackground(std::move(m_replaced));
        m_replaced.reset(::openat(folder, m_name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (::unlinkat(folder, m_name.c_str(), 0) != 0 && errno != ENOENT) {
            error = errno; // a folder there, a sticky folder's file of another user, ...
            break;
        }
        error = link(m_name);
    }
    if (error == 0) {
        return {};
    }
    if (error != EEXIST || m_removeFirst) {
        return failure(error, "linkat", m_name);
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string candidate = randomName();
        error = link(candidate);
        if (error == 0) {
            m_temporary = std::move(candidate);
            return {};
        }
        if (error != EEXIST) {
            break;
        }
    }
    return failure(error, "linkat", m_name);
}

// Puts the file under its temporary name in the target's place: 0 or the system's error. The
// file replaced stays open across the change and until this object goes, so that freeing it
// happens off the caller's path and after whatever the caller flushes next.
int AtomicFile::replaceTarget() {
    const int folder = m_folder->descriptor();
    struct stat target {};
    if (m_exchange && ::fstatat(folder, m_name.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0 &&
        (S_ISREG(target.st_mode) || S_ISLNK(target.st_mode)) &&
        ::renameat2(folder, m_temporary.c_str(), folder, m_name.c_str(), RENAME_EXCHANGE) == 0) {
        // The older file now has the temporary name.
        m_replaced.reset(::openat(folder, m_temporary.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        ::unlinkat(folder, m_temporary.c_str(), 0); // if this fails, the folder's tidying removes it
        return 0;
    }
    m_replaced.reset(::openat(folder, m_name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    return ::renameat(folder, m_temporary.c_str(), folder, m_name.c_str()) == 0 ? 0 : errno;
}

Result<void> AtomicFile::commit(Durability durability) {
    if (!m_fd.valid() || m_failed) {
        Error error = !m_fd.valid() ? notOpen() : m_failure;
        discard();
        return error;
    }
    // The data and what reading it back needs (its size, its blocks); the error of a write-back
    // that failed earlier shows here too.
    if (durability == Durability::flushed && ::fdatasync(m_fd.get()) != 0) {
        Error error = fail(errnoFailure("fdatasync", m_name));
        discard();
        return error;
    }
    Result<void> done;
    if (m_unnamed) {
        done = linkIntoPlace();
    }
    if (done && m_removeFirst && !m_temporary.empty()) {
        // In place first, readable after: a kill between leaves the new file at the target,
        // unreadable until its owner says otherwise, and no readable temporary.
        if (const int error = replaceTarget(); error != 0) {
            done = failure(error, "renameat", m_name);
        } else {
            m_temporary.clear();
            if (::fchmod(m_fd.get(), static_cast<mode_t>(m_deferredMode)) != 0) {
                done = errnoFailure("fchmod", m_name);
            }
        }
    }
    if (!m_fd.close() && done) {
        done = errnoFailure("close", m_name);
    }
    if (done && !m_temporary.empty()) {
        if (const int error = replaceTarget(); error != 0) {
            done = failure(error, "renameat", m_name);
        }
    }
    if (!done) {
        discard();
        return done;
    }
    m_temporary.clear();
    return {};
}

} // namespace quarvel::platform
