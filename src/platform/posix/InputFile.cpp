#include "platform/InputFile.h"

#include "platform/Drives.h"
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
        m_openError = native.error();
        return;
    }
    // Not blocking on a pipe without writer, nor taking a terminal as the controlling one; what is
    // not a regular file is refused before a read.
    take(::open(native->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY), path);
}

InputFile::InputFile(const ConfinedFolder& folder, std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        m_openError = failure(EINVAL, "openat", name);
        return;
    }
    take(::openat(folder.descriptor(), std::string(name).c_str(),
                  O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW),
         name);
}

void InputFile::take(int opened, std::string_view path) {
    posix::Descriptor fd(opened);
    if (!fd.valid()) {
        m_openError = errnoFailure("open", path);
        return;
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
        m_openError = errnoFailure("fstat", path);
        return;
    }
    if (!S_ISREG(status.st_mode)) { // a folder, a pipe, a device, a socket
        m_openError = failure(S_ISDIR(status.st_mode) ? EISDIR : EINVAL, "fstat", path);
        return;
    }
    if (::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0) {
        m_openError = errnoFailure("fcntl", path);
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

std::string InputFile::accessList() const {
    return {}; // the permission bits are the whole list here
}

void InputFile::expectSequentialReading() {
    if (m_fd.valid()) {
        ::posix_fadvise(m_fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
        m_sequential = true;
    }
}

Result<std::size_t> InputFile::read(void* data, std::size_t size) {
    if (!m_fd.valid()) {
        return failure(EBADF, "read");
    }
    if (m_sequential && m_requestedTo < m_size && m_position + kReadAhead > m_requestedTo) {
        ::posix_fadvise(m_fd.get(), static_cast<off_t>(m_requestedTo), kReadAhead / 2, POSIX_FADV_WILLNEED);
        m_requestedTo += kReadAhead / 2;
    }
    const ssize_t got = posix::readSome(m_fd.get(), data, size);
    if (got < 0) {
        return errnoFailure("read");
    }
    m_position += static_cast<std::uint64_t>(got);
    return static_cast<std::size_t>(got);
}

} // namespace quarvel::platform
