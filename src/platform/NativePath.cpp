#include "platform/NativePath.h"

#include "platform/Drives.h"

namespace quarvel::platform {

NativePath NativePath::of(std::string_view text) {
    auto native = toNativePath(text);
    return native ? NativePath(std::move(*native)) : failed(native.error().code);
}

} // namespace quarvel::platform
