#include "platform/InputFile.h"

#include "platform/Drives.h"
#include "platform/LastError.h"
#include "platform/posix/Descriptor.h"
#include "platform/posix/Nanoseconds.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::platform {
namespace {

// A sequential reader keeps this much asked for ahead of it, in steps of half that.
constexpr std::uint64_t kReadAhead = 16 << 20;

} // namespace

InputFile::InputFile(std::string_view path) {
    const auto native = toNativePath(path);
    if (!native) {
        setLastError(native.error().code);
        return;
    }
    // Not blocking on a pipe without writer, nor taking a terminal as the controlling one; what is
    // not a regular file is refused before a read.
    take(::open(native->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
}

InputFile::InputFile(const ConfinedFolder& folder, std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        setLastError(EINVAL);
        return;
    }
    take(::openat(folder.descriptor(), std::string(name).c_str(),
                  O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW));
}

void InputFile::take(int opened) {
    posix::Descriptor fd(opened);
    if (!fd.valid()) {
        setLastError(errno);
        return;
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        setLastError(errno);
        return;
    }
    if (!S_ISREG(status.st_mode)) {
        setLastError(S_ISDIR(status.st_mode) ? EISDIR : EINVAL); // a folder, a pipe, a device, a socket
        return;
    }
    if (::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0) {
        setLastError(errno);
        return;
    }
    m_fd = std::move(fd);
    m_size = static_cast<std::uint64_t>(status.st_size);
    m_permissions = status.st_mode & 07777;
    m_owner = status.st_uid;
    m_group = status.st_gid;
    m_modifiedNs = posix::nanosecondsOf(status.st_mtim);
    m_identity = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

void InputFile::expectSequentialReading() {
    if (m_fd.valid()) {
        ::posix_fadvise(m_fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
        m_sequential = true;
    }
}

std::optional<std::size_t> InputFile::read(void* data, std::size_t size) {
    if (!m_fd.valid()) {
        setLastError(EBADF);
        return std::nullopt;
    }
    if (m_sequential && m_requestedTo < m_size && m_position + kReadAhead > m_requestedTo) {
        ::posix_fadvise(m_fd.get(), static_cast<off_t>(m_requestedTo), kReadAhead / 2, POSIX_FADV_WILLNEED);
        m_requestedTo += kReadAhead / 2;
    }
    const ssize_t got = posix::readSome(m_fd.get(), data, size);
    if (got < 0) {
        setLastError(errno);
        return std::nullopt;
    }
    m_position += static_cast<std::uint64_t>(got);
    return static_cast<std::size_t>(got);
}

} // namespace quarvel::platform
