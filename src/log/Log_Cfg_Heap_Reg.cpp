/*
 * Serves logger options from an INI file: open only records the section and the resolved file
 * name, and read_value queries the file by name on each call, with read_list built on top of it.
 */
#include "log/Log_Cfg_Heap_Reg.h"

#include "log/Log_Options.h"
#include "log/Log_Text.h"
#include "platform/IniFile.h"

Log_Cfg_Heap_Reg::~Log_Cfg_Heap_Reg() {
    close();
}

int Log_Cfg_Heap_Reg::open(const char* section_name, const char* file_name) {
    section = section_name != nullptr ? section_name : "";
    file = file_name != nullptr ? file_name : "";
    log_resolve_config_file(file);
    return 0;
}

int Log_Cfg_Heap_Reg::read_value(const char* key, std::string& value, const char* section_name) {
    if (key == nullptr) {
        return 0;
    }
    // The old content is the fallback, so a caller clears value first to detect a missing key.
    value = quarvel::platform::readIniString(file, section_name != nullptr ? section_name : section.c_str(),
                                             key, value, value_buffer_size);
    return 0;
}

int Log_Cfg_Heap_Reg::read_list(const char* key, std::vector<std::string>& items) {
    std::string value;
    const int result = read_value(key, value);
    split_list(value.c_str(), ";,", items);
    return result;
}

int Log_Cfg_Heap_Reg::close() {
    return 0;
}
