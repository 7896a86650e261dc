// Small text helpers of the logging library's option vocabulary.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Longest item split_list keeps; longer ones are cut.
inline constexpr std::size_t log_item_max = 399;

// Removes leading and trailing characters below 32 (as unsigned bytes) or equal to `extra`.
// Returns the new length.
std::size_t trim_text(std::string& text, char extra);

// Appends the items of `text`, split at any of `separators`, to `items`. Quoted stretches
// ('...' or "...") do not split and keep their quotes; every item is cut to log_item_max
// characters, trimmed of blanks and control characters, and dropped when empty.
void split_list(const char* text, const char* separators, std::vector<std::string>& items);
