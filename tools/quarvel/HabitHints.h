// One line for an option that a person used to clamscan types, on what quarvel does instead:
// quarvel scan goes into folders by itself (-r) and takes a signature folder as --database (-d).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarvel::cli {

// The hint for an unknown option of a command ("scan"), or of quarvel itself (command empty);
// nothing when the option is no such habit there.
std::optional<std::string> habitHint(std::string_view command, std::string_view option);

} // namespace quarvel::cli
