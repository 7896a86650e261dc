// Text mode as the C runtime of the system the design comes from stores it: a line feed is stored
// as CR LF and CR LF reads back as a line feed; a lone CR stays as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quarvel::platform {

std::string toTextMode(std::string_view text);
// Appends text to bytes with each line feed stored as CR LF (toTextMode into a reused buffer).
void appendTextMode(std::string& bytes, std::string_view text);
std::string fromTextMode(std::string_view bytes);
// The line feeds in bytes: how many more bytes text mode stores for them. A log line holds one or
// two, which memchr finds faster than a byte-by-byte count.
std::size_t lineFeedCount(std::string_view bytes);

} // namespace quarvel::platform
