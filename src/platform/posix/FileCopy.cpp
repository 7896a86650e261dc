#include "platform/FileCopy.h"

#include "platform/AtomicFile.h"
#include "platform/Drives.h"
#include "platform/LastError.h"
#include "platform/posix/AttributeStore.h"
#include "platform/posix/Descriptor.h"
#include "platform/posix/Nanoseconds.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace quarvel::platform {

namespace {

// Appends everything left in the source to the new file; false with lastError() set on failure.
bool copyContent(int in, AtomicFile& out) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = posix::readSome(in, buffer.data(), buffer.size());
        if (n == 0) {
            return true;
        }
        if (n < 0) {
            return fail(errno);
        }
        if (!out.write(buffer.data(), static_cast<std::size_t>(n))) {
            return false;
        }
    }
}

// The attributes recorded beside a file, as they are stored; empty when none are.
std::string recordedAttributes(int fd) {
    char text[64];
    const ssize_t size = ::fgetxattr(fd, posix::kAttributesName, text, sizeof text);
    return size > 0 ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

} // namespace

bool copyFile(std::string_view source, std::string_view target) {
    const auto from = toNativePath(source);
    const auto to = toNativePath(target);
    if (!from || !to || from->empty() || to->empty()) {
        // EINVAL for a text holding NUL
        return fail(!to ? to.error().code : !from ? from.error().code : ENOENT);
    }
    posix::Descriptor in(::open(from->c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid()) {
        return fail(errno);
    }
    struct stat status {};
    if (::fstat(in.get(), &status) != 0) {
        return fail(errno);
    }
    if (S_ISDIR(status.st_mode)) {
        return fail(EACCES);
    }
    struct stat existing {};
    if (::stat(to->c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            return fail(EACCES);
        }
        if (existing.st_dev == status.st_dev && existing.st_ino == status.st_ino) {
            return fail(EINVAL); // one file under two names: replacing it would orphan open handles
        }
    }

    AtomicFile out(*to);
    // The copy keeps the source's modification time (a log backup the time of its last line).
    if (!(out.isOpen() && copyContent(in.get(), out) && out.setExactPermissions(status.st_mode & 07777) &&
          out.setModificationTime(posix::nanosecondsOf(status.st_mtim)) && out.commit(Durability::cached))) {
        return false;
    }
    // And its attributes, where the target's file system keeps any: the copy is whole without.
    if (const std::string attributes = recordedAttributes(in.get()); !attributes.empty()) {
        ::lsetxattr(to->c_str(), posix::kAttributesName, attributes.data(), attributes.size(), 0);
    }
    return true;
}

} // namespace quarvel::platform
