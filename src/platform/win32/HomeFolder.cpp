#include "platform/HomeFolder.h"

#include <cerrno>

namespace quarvel::platform {

Result<std::string> homeFolder() {
    return failure(ENOENT, "home folder"); // the drives are the system's own: none is the home
}

} // namespace quarvel::platform
