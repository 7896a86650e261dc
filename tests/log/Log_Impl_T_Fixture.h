// The logger as the library instantiates it, and small helpers to read what it wrote.
#pragma once

#include "log/Log_Cfg_T.h"
#include "log/Log_IO_FILE.h"
#include "log/Log_Impl_T.h"
#include "log/Log_Uni_Type.h"
#include "log/Log_Win32_Process_Mutex.h"
#include "platform/TextFile.h"
#include "support/TempDrives.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using Logger = Log_Impl_T<Log_Uni_Type<Log_IO_FILE, __LOG_TOK_Log_IO_FILE_Vantor_LoggerLog_IO_FILE__>,
                          Log_Win32_Process_Mutex, Log_Cfg_Reg>;

namespace log_test {

inline const std::string rule(61, '=');

// The file's text with CR LF read back as a line feed, as text mode reads it.
inline std::string read_text(const std::filesystem::path& file) {
    return quarvel::platform::fromTextMode(quarvel::test::TempDir::read(file));
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

// Names of the files in a folder, sorted.
inline std::vector<std::string> files_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace log_test
