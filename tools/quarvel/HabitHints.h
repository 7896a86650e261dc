// One line for an option or a command that a person used to other tools types, on what quarvel
// does instead: quarvel scan goes into folders by itself (-r) and takes a signature folder as
// --database (-d); a file goes back with restore (unisolate) and away for good with purge
// (delete, remove).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quarvel::cli {

// The hint for an unknown option of a command ("scan"), or of quarvel itself (command empty);
// nothing when the option is no such habit there. A command name is looked up as quarvel's.
std::optional<std::string> habitHint(std::string_view command, std::string_view option);

} // namespace quarvel::cli
