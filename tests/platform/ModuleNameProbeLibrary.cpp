// A library that tells the name it was loaded by, for ModuleNameProbe.
#include "platform/Module.h"

#include <string>

extern "C" __attribute__((visibility("default"))) const char* probeLibraryName() {
    static const std::string name = quarvel::platform::moduleNativeFileName(quarvel::platform::kThisLibrary);
    return name.c_str();
}
