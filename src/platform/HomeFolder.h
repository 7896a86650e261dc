// The user's home folder, where a system without drives of its own keeps the user's drive H.
#pragma once

#include "platform/Result.h"

#include <string>

namespace quarvel::platform {

// The native home folder of the process's effective user: HOME when it is an absolute path,
// else the one the user database gives; never "/". ENOENT when neither names one, and always on
// Windows, whose drives are its own (no drive stands for the home folder there).
Result<std::string> homeFolder();

} // namespace quarvel::platform
