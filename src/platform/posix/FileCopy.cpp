#include "platform/FileCopy.h"

#include "platform/AtomicFile.h"
#include "platform/Drives.h"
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

// Appends everything left in the source to the new file.
Result<void> copyContent(int in, AtomicFile& out, const std::string& source) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = posix::readSome(in, buffer.data(), buffer.size());
        if (n == 0) {
            return {};
        }
        if (n < 0) {
            return errnoFailure("read", source);
        }
        if (auto written = out.write(buffer.data(), static_cast<std::size_t>(n)); !written) {
            return written;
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

Result<void> copyFile(std::string_view source, std::string_view target) {
    const auto from = toNativePath(source);
    const auto to = toNativePath(target);
    if (!to) {
        return to.error(); // EINVAL for a text holding NUL
    }
    if (!from) {
        return from.error();
    }
    if (from->empty() || to->empty()) {
        return failure(ENOENT, "open", from->empty() ? source : target);
    }
    posix::Descriptor in(::open(from->c_str(), O_RDONLY | O_CLOEXEC));
    if (!in.valid()) {
        return errnoFailure("open", *from);
    }
    struct stat status {};
    if (::fstat(in.get(), &status) != 0) {
        return errnoFailure("fstat", *from);
    }
    if (S_ISDIR(status.st_mode)) {
        return failure(EACCES, "fstat", *from);
    }
    struct stat existing {};
    if (::stat(to->c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            return failure(EACCES, "stat", *to);
        }
        if (existing.st_dev == status.st_dev && existing.st_ino == status.st_ino) {
            return failure(EINVAL, "stat",
                           *to); // one file under two names: replacing it would orphan open handles
        }
    }

    AtomicFile out(*to);
    // The copy keeps the source's modification time (a log backup the time of its last line).
    auto copied = copyContent(in.get(), out, *from);
    if (copied) {
        copied = out.setExactPermissions(status.st_mode & 07777);
    }
    if (copied) {
        copied = out.setModificationTime(posix::nanosecondsOf(status.st_mtim));
    }
    if (copied) {
        copied = out.commit(Durability::cached);
    }
    if (!copied) {
        return copied;
    }
    // And its attributes, where the target's file system keeps any: the copy is whole without.
    if (const std::string attributes = recordedAttributes(in.get()); !attributes.empty()) {
        ::lsetxattr(to->c_str(), posix::kAttributesName, attributes.data(), attributes.size(), 0);
    }
    return {};
}

} // namespace quarvel::platform
