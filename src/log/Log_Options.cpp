#include "log/Log_Options.h"

#include "log/Log_File_Names.h"
#include "platform/FileStatus.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

std::int32_t log_option_number(const char* text) {
    if (text == nullptr)
        return 0;
    // strtoll saturates beyond the 32-bit range, so clamping gives what a 32-bit strtol gives.
    const long long value = std::strtoll(text, nullptr, 0);
    return static_cast<std::int32_t>(std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                                           std::numeric_limits<std::int32_t>::max()));
}

std::int64_t log_config_time(const std::string& config_file) {
    return quarvel::platform::modificationTime(config_file).value_or(0);
}

void log_resolve_config_file(std::string& name) {
    if (is_absolute(name.c_str()))
        return;
    std::string joined;
    module_directory(joined, -1);
    if (join_path(joined, name.c_str(), '/'))
        name = std::move(joined);
}
