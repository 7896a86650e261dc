/*
 * Cuts, joins and normalises file names purely as text, apart from the module lookup, which asks
 * the platform. normalise_separators is the groundwork: directory_of cuts its result and join_path
 * runs both parts through it. No state is kept between calls.
 */
#include "log/Log_File_Names.h"

#include "platform/Module.h"

#include <cstring>

namespace {

// Module file names come through a buffer of this many characters, terminator included.
constexpr std::size_t module_name_buffer = 260;

bool is_separator(char c, char separator) {
    return c == '/' || c == '\\' || c == separator;
}

} // namespace

bool is_absolute(const char* name) {
    if (name == nullptr) {
        return false;
    }
    return name[0] == '/' || (name[0] == '\\' && name[1] == '\\') || std::strchr(name, ':') != nullptr;
}

std::size_t normalise_separators(std::string& name, char separator) {
    // A network name keeps its two leading backslashes.
    const std::size_t kept = name.starts_with("\\\\") ? 2 : 0;
    std::string out = name.substr(0, kept);
    out.reserve(name.size());
    // A separator is dropped when the output already ends in one, except straight after the kept
    // prefix: with '/', \\srv\\logs\a becomes \\srv/logs/a. The size test also keeps back() off an
    // empty string.
    for (std::size_t i = kept; i < name.size(); ++i) {
        const char c = name[i];
        if (!is_separator(c, separator)) {
            out.push_back(c);
        } else if (out.size() == kept || out.back() != separator) {
            out.push_back(separator);
        }
    }
    name = std::move(out);
    return name.size();
}

void directory_of(std::string& out, const char* name, char separator) {
    std::string text = name != nullptr ? name : "";
    normalise_separators(text, separator);
    const std::size_t last = text.find_last_of(separator);
    out = last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

std::string module_file_name(Log_Module module) {
    std::string name = quarvel::platform::moduleFileName(module);
    if (name.size() > module_name_buffer - 1) {
        name.resize(module_name_buffer - 1);
    }
    return name;
}

void module_directory(std::string& out, Log_Module module) {
    directory_of(out, module_file_name(module).c_str(), '/');
}

bool join_path(std::string& directory, const char* name, char separator) {
    if (name == nullptr) {
        return false;
    }
    // Measured on the raw lengths before anything changes; normalising never lengthens a name, so
    // the result stays within the limit.
    if (directory.size() + std::strlen(name) > log_path_max) {
        return false;
    }
    std::string tail = name;
    normalise_separators(directory, separator);
    normalise_separators(tail, separator);
    // directory must bring its own trailing separator: C:/App/ with /x.log gives C:/App/x.log, but
    // C:/App with x.log gives C:/Appx.log.
    if (directory.empty()) {
        directory = std::move(tail);
    } else if (!tail.empty() && tail.front() == separator) {
        directory.append(tail, 1);
    } else {
        directory += tail;
    }
    return true;
}
