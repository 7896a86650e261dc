// The option source of a logger configuration: option texts from one section of an INI file.
#pragma once

#include "log/Log_Cfg_Heap.h"

#include <cstddef>
#include <string>
#include <vector>

class Log_Cfg_Heap_Reg : public Log_Cfg_Heap {
public:
    // Size of the buffer a value is read into; longer values are cut to one less.
    static constexpr std::size_t value_buffer_size = 1024;

    Log_Cfg_Heap_Reg() = default;
    Log_Cfg_Heap_Reg(const Log_Cfg_Heap_Reg&) = delete;
    Log_Cfg_Heap_Reg& operator=(const Log_Cfg_Heap_Reg&) = delete;
    virtual ~Log_Cfg_Heap_Reg();

    // Stores the section and the file name; a relative file name is taken relative to the
    // directory of the library itself. Result 0 (an INI source always opens).
    int open(const char* section, const char* file);

    // Reads `key` from the stored section (or from `section` when given) with the current
    // content of `value` as default. Result 0; missing file, section or key leave the default.
    int read_value(const char* key, std::string& value, const char* section = nullptr);

    // Appends the items of the key's value, split at ';' and ',', to `items`.
    int read_list(const char* key, std::vector<std::string>& items);

    // Releases what the source holds. Result 0.
    int close();
};
