/*
 * Sets up the process's one logger behind a named mutex. open_logger builds the settings;
 * attach_logger takes the mutex, checks the slot and, when it is empty, has create_logger fill it
 * and then opens the logger. The slot is an atomic pointer, so readers can load it without the
 * mutex.
 */
#include "log/Log_Bootstrap.h"

#include "log/Log_File_Names.h"
#include "log/Log_Guid_Text.h"
#include "log/Log_Lock_Guard.h"

namespace {

const std::string& make_singleton_lock_name() {
    // Built on the first call and kept, so each attach in the process uses the same lock name.
    static const std::string name = "Marn_Log_Singleton_Mutex_" + log_guid_text();
    return name;
}

} // namespace

// Made while the library loads; the function-local static also serves callers that run earlier.
const std::string& singleton_lock_name = make_singleton_lock_name();

std::atomic<Log_Process_Logger*>& logger_instance() {
    static std::atomic<Log_Process_Logger*> instance{nullptr};
    return instance;
}

Log_Process_Logger* create_logger() {
    std::atomic<Log_Process_Logger*>& slot = logger_instance();
    // Test and store are two separate steps; attach_logger calls this under its mutex so that two
    // threads do not both create a logger.
    if (slot.load() == nullptr) {
        slot.store(new Log_Process_Logger()); // lives until the process ends
    }
    return slot.load();
}

std::string anchored_file_name(const char* file, Log_Module module) {
    if (file == nullptr) {
        return {};
    }
    if (is_absolute(file)) {
        return file;
    }
    std::string directory;
    module_directory(directory, module);
    return join_path(directory, file, '/') ? directory : std::string(file);
}

int attach_logger(const Log_Cfg_Reg& cfg) {
    // A lock that cannot be made or taken leaves the creation unserialised.
    Log_Win32_Process_Mutex lock(make_singleton_lock_name().c_str(), true);
    Log_Lock_Guard guard(&lock);
    // Tested after the lock, because another thread may have filled the slot during the wait.
    if (logger_instance().load() != nullptr) {
        return 0;
    }
    Log_Cfg_Reg settings(cfg);
    settings.set_file(anchored_file_name(cfg.file(), cfg.module()).c_str());
    return create_logger()->open(&settings, nullptr, 0);
}

int open_logger(const Log_Cfg_Reg* cfg, const char* config_file, const char* section) {
    Log_Cfg_Reg settings("marn.log", "Running Information", 0);
    settings.set_output(1);
    if (cfg != nullptr) {
        settings = *cfg;
    }
    // Runs after cfg is copied, so options found in the INI section win over it.
    settings.load(section, config_file);
    // Must follow the copy of cfg, which brings its own module along.
    settings.set_module(-1);
    return attach_logger(settings);
}
