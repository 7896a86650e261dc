/*
 * Both overloads end in one conversion, whose failure survives only as its error code.
 */
#include "platform/NativePath.h"

#include "platform/Drives.h"

#include <cerrno>

namespace quarvel::platform {

NativePath NativePath::of(std::string_view text) {
    auto native = toNativePath(text);
    return native ? NativePath(std::move(*native)) : failed(native.error().code);
}

NativePath NativePath::of(const DriveText& text) {
    // Tested first, so an empty drive text gives ENOENT without being converted.
    return text.empty() ? failed(ENOENT) : of(std::string_view(text.text()));
}

} // namespace quarvel::platform
