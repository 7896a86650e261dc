// Attributes live in the extended attribute of AttributeStore.h as a hexadecimal text.
#include "platform/FileAttributes.h"

#include "platform/Drives.h"
#include "platform/posix/AttributeStore.h"
#include "platform/posix/Descriptor.h"

#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace quarvel::platform {
using posix::kAttributesName;

namespace {

// The text form, "0x27"; nothing when it does not fit.
std::optional<std::string> attributeText(std::uint32_t attributes) {
    char text[16];
    text[0] = '0';
    text[1] = 'x';
    const auto [end, ec] = std::to_chars(text + 2, text + sizeof text, attributes, 16);
    if (ec != std::errc()) {
        return std::nullopt;
    }
    return std::string(text, end);
}

} // namespace

Result<void> setFileAttributes(std::string_view path, std::uint32_t attributes) {
    auto native = toNativePath(path);
    if (!native) {
        return std::move(native).error();
    }
    const auto text = attributeText(attributes);
    if (!text) {
        return failure(EINVAL, "setxattr", path);
    }
    if (::setxattr(native->c_str(), kAttributesName, text->data(), text->size(), 0) != 0) {
        return errnoFailure("setxattr", path);
    }
    return {};
}

Result<void> setFileAttributes(const ConfinedFolder& folder, std::uint32_t attributes) {
    const auto text = attributeText(attributes);
    if (!text) {
        return failure(EINVAL, "fsetxattr", folder.resolvedPath());
    }
    // Attributes need a descriptor opened for reading, which a walk's folder handle is not.
    posix::Descriptor fd(::openat(folder.descriptor(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        return errnoFailure("openat", folder.resolvedPath());
    }
    if (::fsetxattr(fd.get(), kAttributesName, text->data(), text->size(), 0) != 0) {
        return errnoFailure("fsetxattr", folder.resolvedPath());
    }
    return {};
}

Result<std::uint32_t> fileAttributes(std::string_view path) {
    auto native = toNativePath(path);
    if (!native) {
        return std::move(native).error();
    }
    struct stat status {};
    if (native->empty()) {
        return failure(ENOENT, "stat", path);
    }
    if (::stat(native->c_str(), &status) != 0) {
        return errnoFailure("stat", path);
    }
    const bool folder = S_ISDIR(status.st_mode);
    // With nothing recorded (or nothing readable), what a file system without attributes of its
    // own reports: a file waiting to be archived, or a folder.
    const std::uint32_t none = folder ? kAttributeDirectory : kAttributeArchive;
    char text[64];
    const ssize_t size = ::getxattr(native->c_str(), kAttributesName, text, sizeof text);
    if (size < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) {
        return none;
    }
    std::size_t length = static_cast<std::size_t>(size);
    while (length > 2 && text[length - 1] == '\0') {
        --length; // some writers keep the terminating zero
    }
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text + 2, text + length, value, 16);
    if (ec != std::errc() || end != text + length) {
        return none;
    }
    return folder ? value | kAttributeDirectory : value;
}

} // namespace quarvel::platform
