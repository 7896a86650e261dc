#include "api/LibraryLog.h"

namespace quarvel::api {

void openLibraryLog() {}

} // namespace quarvel::api
