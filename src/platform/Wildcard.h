// The wildcard test of a folder search, on one name.
#pragma once

#include <string_view>

namespace quarvel::platform {

// The name matches the pattern: '*' stands for any run of characters (none included) and '?' for
// exactly one; every other character stands for itself, with its letter case. A '*' or '?' in the
// name is an ordinary character that a '*' of the pattern also covers. What is left of the pattern
// once the name is used up may be dots and '*'s alone, as in a find-first search: "*.*" matches
// every name (also one without a dot), and "ab.*" matches "ab".
bool matchesWildcard(std::string_view name, std::string_view pattern);

} // namespace quarvel::platform
