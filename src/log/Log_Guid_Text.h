// GUID texts for the names of the logging library's locks.
#pragma once

#include <string>

// A new GUID as "%08X_%04X_%04X_%02X%02X_%02X%02X%02X%02X%02X%02X": 36 characters. Should the
// system fail to give random bytes, a text of the same form made from the process id, the time
// and a counter stands in, unique within the process.
std::string log_guid_text();
