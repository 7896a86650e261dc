// Version texts that module files carry.
//
// A module carries its FileVersion in a section of its own, made by placing
// QUARVEL_PLATFORM_FILE_VERSION("1.2.3.4") in one source file of that module. The section holds
// NUL-terminated "key=value" records; the last "FileVersion" record counts.
#pragma once

#include <string>
#include <string_view>

#define QUARVEL_PLATFORM_VERSION_SECTION ".quarvel_version"

// Defines the record; kept by compiler and linker although nothing refers to it.
#define QUARVEL_PLATFORM_FILE_VERSION(text)                                                                  \
    [[gnu::used,                                                                                             \
      gnu::section(                                                                                          \
          QUARVEL_PLATFORM_VERSION_SECTION)]] static const char quarvel_platform_file_version_record[] =     \
        "FileVersion=" text

namespace quarvel::platform {

// The FileVersion text of the module file at path (drive form or native); empty when the file
// cannot be read, is no module, or carries none.
std::string fileVersionText(std::string_view path);

// The FileVersion text of a loaded module: 0 the host executable, -1 the module holding this
// code (Module.h).
std::string moduleVersionText(int module);

} // namespace quarvel::platform
