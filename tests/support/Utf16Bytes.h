// Files in UTF-16LE, as the host system's editors save "Unicode" text.
#pragma once

#include <string>
#include <string_view>

namespace quarvel::test {

// The bytes of a UTF-16LE file holding the text, byte-order mark first.
std::string utf16leFile(std::u16string_view text);

} // namespace quarvel::test
