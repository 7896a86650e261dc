// Conversions load applies to option texts and configuration file names.
#pragma once

#include <cstdint>
#include <string>

// Number conversion of option texts: base 0 (sign, 0x hexadecimal, leading-zero octal), stops at
// the first character that does not fit, no digits gives 0, and out-of-range values saturate at
// the limits of a 32-bit long, as on the system the option files are written for.
std::int32_t log_option_number(const char* text);

// The modification time of a configuration file, 0 when it cannot be examined.
std::int64_t log_config_time(const std::string& config_file);

// Resolves a file name as the option source and load do: a relative name is joined onto the
// directory of the library itself. A join that fails keeps the name as it was.
void log_resolve_config_file(std::string& name);
