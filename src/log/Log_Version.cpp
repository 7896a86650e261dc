/*
 * Fetches a module's version text from the platform layer, replacing a null path with
 * module_file_name(0).
 */
#include "log/Log_Version.h"

#include "log/Log_File_Names.h"
#include "platform/ModuleVersion.h"

std::string version_text(const char* module_path) {
    if (module_path == nullptr) {
        return quarvel::platform::fileVersionText(module_file_name(0));
    }
    return quarvel::platform::fileVersionText(module_path);
}
