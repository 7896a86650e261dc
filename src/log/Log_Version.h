// The version text the header banner shows.
#pragma once

#include <string>

// The FileVersion text of a module file (null: the host executable); empty when it has none.
std::string version_text(const char* module_path);
