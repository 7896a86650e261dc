// The whole boundary of the library: one class of static operations.
//
//   Quarvel::init();
//   Quarvel::scanFolder("C:\\Users\\me\\Downloads",
//       [](int code, std::string text, std::string path, long index, long total) { ... });
//
// Results arrive on the library's worker threads. Paths are narrow texts in drive form
// (C:\dir\file) or native paths.
#pragma once

#include "quarvel/QuarvelExport.h"

#include <functional>
#include <string>

// status code, text, path
using ScanCallback = std::function<void(int, std::string, std::string)>;
// status code, text, path, index from 1, total
using FolderScanCallback = std::function<void(int, std::string, std::string, long, long)>;

class QUARVEL_EXPORT Quarvel {
public:
    // Sets up the engine on the first call; every call loads and compiles the signature
    // databases when they are not loaded. True when they are loaded.
    static bool init();
    // Frees the compiled databases. False before any init.
    static bool uninit();

    static void scanFile(const std::string& path, const ScanCallback& callback);
    static void scanFolder(const std::string& folder, const FolderScanCallback& callback);
    static void stopScanFolder();

    // The engine library's text for a status code; static text, never freed by the caller.
    static const char* getErrorMsg(int code);
};
