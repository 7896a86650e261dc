// Closing the last reference to a file whose every name is gone frees its blocks, which for a
// large file can take as long as writing it (a file system that discards freed blocks waits for
// the device). Operations that replace or remove such a file hold it open across the rename or
// unlink and hand the descriptor here, so that the freeing happens off the caller's path.
#pragma once

#include "platform/Descriptor.h"

namespace quarvel::platform {

// Closes the file: on a short-lived thread of its own when that frees a large file, at once otherwise
// (small files, files that keep a name, too many closes already under way, no thread to be had).
// A process that ends meanwhile has the system close it; nothing is left behind either way.
void closeInBackground(Descriptor file);

} // namespace quarvel::platform
