// The C runtime here takes the system's own locale names (".ACP", ".OCP", ...) as they are.
#include "platform/LocaleName.h"

namespace quarvel::platform {

std::string nativeLocaleName(std::string_view name) {
    return std::string(name);
}

} // namespace quarvel::platform
