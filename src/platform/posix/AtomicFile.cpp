#include "platform/AtomicFile.h"

#include "platform/Drives.h"
#include "platform/LastError.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::platform {
namespace {

std::string folderOf(const std::string& native) {
    const auto at = native.rfind('/');
    if (at == std::string::npos) {
        return {};
    }
    return native.substr(0, at + 1);
}

std::string randomSuffix() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
    return text;
}

} // namespace

AtomicFile::AtomicFile(std::string_view target) {
    const auto native = toNativePath(target);
    if (!native || native->empty() || native->back() == '/') {
        setLastError(ENOENT);
        return;
    }
    m_target = *native;
    const std::string folder = folderOf(m_target);
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string candidate = folder + std::string(kTemporaryNamePrefix) + randomSuffix();
        m_fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_temporary = std::move(candidate);
            return;
        }
        if (errno != EEXIST) {
            setLastError(errno);
            return;
        }
    }
    setLastError(EEXIST);
}

bool AtomicFile::setPermissions(unsigned permissions) {
    return setExactPermissions(permissions | S_IRUSR | S_IWUSR);
}

bool AtomicFile::setExactPermissions(unsigned permissions) {
    if (m_fd < 0 || ::fchmod(m_fd, static_cast<mode_t>(permissions & 07777)) != 0) {
        return fail();
    }
    return true;
}

// Marks the file failed, keeping the system's code (or EBADF when it never opened).
bool AtomicFile::fail() {
    setLastError(m_fd < 0 ? EBADF : errno);
    m_failed = true;
    return false;
}

AtomicFile::~AtomicFile() {
    discard();
}

void AtomicFile::discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

bool AtomicFile::write(const void* data, std::size_t size) {
    if (m_fd < 0 || m_failed) {
        return m_fd < 0 ? fail() : false;
    }
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(m_fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail();
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool AtomicFile::commit(Durability durability) {
    if (m_fd < 0 || m_failed) {
        if (m_fd < 0) {
            setLastError(EBADF);
        }
        discard();
        return false;
    }
    // fsync also reports write-back errors that some file systems show only there.
    const bool synced = durability == Durability::cached || ::fsync(m_fd) == 0;
    int error = synced ? 0 : errno;
    const bool closed = ::close(m_fd) == 0;
    if (!closed && error == 0) {
        error = errno;
    }
    m_fd = -1;
    if (error == 0 && ::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        setLastError(error);
        discard();
        return false;
    }
    m_temporary.clear();
    return true;
}

} // namespace quarvel::platform
