// Texts from outside (paths, the host's texts, the engine library's words) as a log line holds
// them: one line, whatever they contain.
#pragma once

#include <string>
#include <string_view>

namespace quarvel::api {

// The text with every control character (below 0x20, and 0x7f) written as \xNN; everything
// else, bytes of other code pages included, as it stands.
std::string logText(std::string_view text);

} // namespace quarvel::api
