// Module file names, in drive form (/opt/app/host -> Z:\opt\app\host).
#pragma once

#include <string>

namespace quarvel::platform {

inline constexpr int kHostExecutable = 0;
inline constexpr int kThisLibrary = -1; // the module that holds this code (libquarvel.so when linked into it)

// A module is named as it was opened (the host as it was started, made absolute against the folder
// current when this library was loaded; the library as the loader found it), links on the way
// kept; where that name no longer leads to the running file, the resolved name stands in.
// The module's full file name in drive form, or its native name when no drive holds it (Z
// mapped elsewhere); empty when it cannot be found.
std::string moduleFileName(int module);

// The module's full native file name; empty when it cannot be found.
std::string moduleNativeFileName(int module);

} // namespace quarvel::platform
