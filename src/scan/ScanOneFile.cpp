#include "scan/ScanOneFile.h"

#include "platform/InputFile.h"
#include "platform/InputFileStamp.h"
#include "scan/EngineMessages.h"
#include "scan/ScanLimits.h"
#include "scan/ScanOptions.h"

namespace quarvel::scan {

ScanResult scanOneFile(const cl_engine* engine, const std::string& nativePath) {
    // Only a regular file reaches the engine library, opened here without blocking: a folder, a
    // pipe, a device or a socket does not open as a file, as on the system the design comes
    // from, and gets the engine library's own open error. The engine library reads the file
    // through the descriptor opened here, so nothing can swap the file between check and scan.
    const platform::InputFile file(nativePath);
    return scanOpenFile(engine, file, nativePath);
}

ScanResult scanOpenFile(const cl_engine* engine, const platform::InputFile& file,
                        const std::string& nativePath) {
    if (nativePath.empty() || !file.isOpen()) {
        return {CL_EOPEN, cl_strerror(CL_EOPEN)};
    }
    // The size the engine library judges the file by, taken as it starts reading.
    const auto stamp = platform::fileStamp(file);
    const char* virusName = nullptr;
    unsigned long scanned = 0;
    cl_scan_options options = kScanOptions; // the engine library takes a mutable record
    const ScanningThread scanning;
    cl_error_t status =
        cl_scandesc(file.descriptor(), nativePath.c_str(), &virusName, &scanned, engine, &options);
    if (status == CL_CLEAN && virusName == nullptr && stamp && stamp->size >= 0 &&
        scanLimitsOf(engine).leavesUnread(static_cast<std::uint64_t>(stamp->size))) {
        status = CL_EMAXSIZE; // left unread, so not known to be clean
    }
    return {static_cast<int>(status), virusName != nullptr ? virusName : cl_strerror(status)};
}

} // namespace quarvel::scan
