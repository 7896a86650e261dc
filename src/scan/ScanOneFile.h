// One file through the compiled engine, as both kinds of worker scan it.
#pragma once

#include "platform/InputFile.h"

#include <string>

struct cl_engine;

namespace quarvel::scan {

struct ScanResult {
    int status = 0;   // the engine library's status: 0 clean, 1 virus, others errors
    std::string text; // the signature name when one matched, else the status text
};

// Scans the file at a native path. A path that names nothing (nativePath empty because its
// drive does not exist) or names no regular file is reported as a file that cannot be opened,
// at once and without the engine library. A file larger than a size limit of the engine, which
// the engine library does not read and calls clean, is reported as CL_EMAXSIZE with the engine
// library's text for it: never as clean.
ScanResult scanOneFile(const cl_engine* engine, const std::string& nativePath);
// The same for the file opened already from that path (read from its start).
ScanResult scanOpenFile(const cl_engine* engine, const platform::InputFile& file,
                        const std::string& nativePath);

} // namespace quarvel::scan
