// Texts from outside (a path, a recorded text) inside a line for people: a control character
// would end the line, move the cursor or recolour the terminal, so it is written as an escape
// (\n, \r, \t, \x1b) instead. Other bytes stay as they are; the JSON lines keep every text whole.
#pragma once

#include <string>
#include <string_view>

namespace quarvel::cli {

// The text with its control characters escaped; a text already escaped stays the same.
std::string visible(std::string_view text);

} // namespace quarvel::cli
