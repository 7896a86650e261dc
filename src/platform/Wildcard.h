// The wildcard test of a directory search, on one name.
#pragma once

#include <string_view>

namespace quarvel::platform {

// The name matches the pattern: '*' stands for any run of characters (none included) and '?' for
// exactly one; every other character stands for itself, with its letter case. A '*' or '?' in the
// name is an ordinary character that a '*' of the pattern also covers.
bool matchesWildcard(std::string_view name, std::string_view pattern);

} // namespace quarvel::platform
