// Opens the library's own log (LibraryLogFile.h says where); called once, by the first init.
#pragma once

namespace quarvel::api {

// Failures are swallowed: the log never decides init's result.
void openLibraryLog();

} // namespace quarvel::api
