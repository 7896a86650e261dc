#include "api/LibraryLog.h"

#include "api/LibraryLogFile.h"
#include "log/Log_Bootstrap.h"
#include "log/Log_Facade.h"

#include <mutex>
#include <string>

namespace quarvel::api {

void openLibraryLog() {
    static std::once_flag opened;
    std::call_once(opened, [] {
        try {
            const std::string file = libraryLogFile();
            Log_Cfg_Reg cfg(file.c_str(), "Vantor Logging File", 0);
            cfg.set_level(15);
            // Handed over through the Log_Cfg view: the copy keeps no section and no option file.
            const Log_Cfg_Reg settings(static_cast<const Log_Cfg*>(&cfg));
            open_logger(&settings, nullptr, nullptr); // a log that cannot be opened leaves init alone
            Log_Sinks& sinks = log_sinks();
            sinks.wide = wide_sink;
            sinks.narrow = narrow_sink;
        } catch (...) {
            // Out of memory while setting up the log: the library works on without it.
        }
    });
}

} // namespace quarvel::api
