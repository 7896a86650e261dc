#include "scan/ScanOneFile.h"

#include "scan/ScanOptions.h"

namespace quarvel::scan {

ScanResult scanOneFile(const cl_engine* engine, const std::string& nativePath) {
    if (nativePath.empty()) {
        return {CL_EOPEN, cl_strerror(CL_EOPEN)};
    }
    const char* virusName = nullptr;
    unsigned long scanned = 0;
    cl_scan_options options = kScanOptions; // the engine library takes a mutable record
    const cl_error_t status = cl_scanfile(nativePath.c_str(), &virusName, &scanned, engine, &options);
    return {static_cast<int>(status), virusName != nullptr ? virusName : cl_strerror(status)};
}

} // namespace quarvel::scan
