/*
 * Reads option numbers independently of the locale, fetches the configuration file's modification
 * time and makes a relative file name absolute. The functions share no state, and failures show as
 * 0 or an unchanged name, not as an error.
 */
#include "log/Log_Options.h"

#include "log/Log_File_Names.h"
#include "platform/FileStatus.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>

namespace {

bool is_blank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

// strtol's base 0 in ASCII alone: the C library's reading follows the locale the logger sets.
std::int32_t log_option_number(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    std::string_view rest(text);
    while (!rest.empty() && is_blank(rest.front())) {
        rest.remove_prefix(1);
    }
    const bool negative = !rest.empty() && rest.front() == '-';
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        rest.remove_prefix(1);
    }
    int base = 10;
    // The prefix counts only with a hex digit behind it: "0x1F" gives 31, while "0xg" is read in
    // base 8 and gives 0.
    if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X') && is_hex_digit(rest[2])) {
        base = 16;
        rest.remove_prefix(2);
    } else if (!rest.empty() && rest.front() == '0') {
        base = 8;
    }
    std::uint64_t magnitude = 0;
    // Parsing stops at the first character that is no digit, so "12abc" gives 12; without digits
    // magnitude stays 0. On overflow from_chars leaves it untouched too, hence the explicit
    // maximum below.
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), magnitude, base);
    if (error == std::errc::result_out_of_range) {
        magnitude = std::numeric_limits<std::uint64_t>::max();
    }
    // Saturates at the 32-bit limits, as a 32-bit strtol does.
    constexpr std::uint64_t max = std::numeric_limits<std::int32_t>::max();
    // A magnitude of 2147483648 already exceeds max and gives the minimum, which is its exact
    // negative.
    if (negative) {
        return magnitude > max ? std::numeric_limits<std::int32_t>::min()
                               : static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
    }
    return static_cast<std::int32_t>(std::min(magnitude, max));
}

std::int64_t log_config_time(const std::string& config_file) {
    return quarvel::platform::modificationTime(config_file).value_or(0);
}

void log_resolve_config_file(std::string& name) {
    if (is_absolute(name.c_str())) {
        return;
    }
    std::string joined;
    module_directory(joined, -1);
    // The name is replaced only after a successful join; otherwise it stays relative.
    if (join_path(joined, name.c_str(), '/')) {
        name = std::move(joined);
    }
}
