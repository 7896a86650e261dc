// Records live in one extended attribute of the user namespace, set on the new file's descriptor
// before the file is linked into its folder.
#include "platform/FileRecord.h"

#include "platform/AtomicFile.h"
#include "platform/posix/Descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/xattr.h>

namespace quarvel::platform {
namespace {

constexpr const char* kRecordName = "user.quarvel.record";

bool noRecordsKept(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP;
}

// The entry itself, for its attributes: never a link, never blocking on a pipe.
Descriptor openForRecord(const ConfinedFolder& folder, std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        errno = EINVAL;
        return Descriptor();
    }
    return Descriptor(::openat(folder.descriptor(), std::string(name).c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
}

} // namespace

Result<void> AtomicFile::keepRecord(std::string_view record) {
    if (!m_fd.valid()) {
        return fail(notOpen());
    }
    if (::fsetxattr(m_fd.get(), kRecordName, record.data(), record.size(), 0) == 0) {
        return {};
    }
    const int error = errno;
    if (noRecordsKept(error)) {
        return failure(ENOTSUP, "fsetxattr", m_name);
    }
    // A value larger than one attribute may be, or than the room the file system gives them.
    if (error == E2BIG || error == ENOSPC || error == ERANGE) {
        return failure(E2BIG, "fsetxattr", m_name);
    }
    return failure(error, "fsetxattr", m_name);
}

Result<std::string> fileRecord(const ConfinedFolder& folder, std::string_view name) {
    const Descriptor fd = openForRecord(folder, name);
    if (!fd.valid()) {
        return errnoFailure("openat", name);
    }
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::fgetxattr(fd.get(), kRecordName, nullptr, 0);
        if (size < 0) {
            break;
        }
        std::string record(static_cast<std::size_t>(size), '\0');
        const ssize_t read = ::fgetxattr(fd.get(), kRecordName, record.data(), record.size());
        if (read >= 0) {
            record.resize(static_cast<std::size_t>(read));
            return record;
        }
        if (errno != ERANGE) { // grown since the size was asked: ask again
            break;
        }
    }
    return failure(noRecordsKept(errno) ? ENOTSUP : errno, "fgetxattr", name);
}

Result<void> removeFileRecord(const ConfinedFolder& folder, std::string_view name) {
    const Descriptor fd = openForRecord(folder, name);
    if (!fd.valid()) {
        return errnoFailure("openat", name);
    }
    if (::fremovexattr(fd.get(), kRecordName) == 0 || errno == ENODATA || noRecordsKept(errno)) {
        return {};
    }
    return errnoFailure("fremovexattr", name);
}

} // namespace quarvel::platform
