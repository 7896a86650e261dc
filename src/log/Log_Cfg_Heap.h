// What an option source holds: the section it reads and the resolved INI file name.
#pragma once

#include <string>

struct Log_Cfg_Heap {
    std::string section;
    std::string file;
};
