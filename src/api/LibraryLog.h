// Opens the library's own log (LibraryLogFile.h says where): by the first init, or by the first
// quarantine action that logs a line; later calls do nothing.
#pragma once

namespace quarvel::api {

// Failures are swallowed: the log never decides init's result.
void openLibraryLog();

} // namespace quarvel::api
