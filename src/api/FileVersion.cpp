// The FileVersion that libquarvel.so carries, shown in the "Version:" line of its log banners.
#include "platform/ModuleVersion.h"
#include "quarvel_build/BuildConfig.h"

QUARVEL_PLATFORM_FILE_VERSION(QUARVEL_FILE_VERSION_TEXT);
