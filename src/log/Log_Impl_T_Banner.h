// Log_Impl_T: the header and trailer banners, backup naming, rollover and pruning of old backups.
// All of it runs with the logger's lock held by the caller.
#pragma once

#include "log/Log_Dir_Helpers.h"
#include "log/Log_File_Names.h"
#include "log/Log_Impl_T.h"
#include "log/Log_Version.h"
#include "platform/FileRemoval.h"
#include "platform/FolderListing.h"
#include "platform/ProcessInfo.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace log_banner {

inline constexpr const char* header_format =
    "=============================================================\n"
    "\tCorvell log file\n"
    "\tSubject:\t%.*s\n"
    "\t%s-Time:\t%s\n"
    "\tApplication:\t%.*s\n"
    "\tPID: %d (0x%04x) Version: %.*s\n"
    "=============================================================\n";

inline constexpr const char* trailer_format =
    "=============================================================\n"
    "\t%.*s %s-Time: %s\n"
    "\tPID: %d (0x%04x)\n"
    "=============================================================\n";

// Longest fields a banner shows, so that one always fits its buffer whole.
inline constexpr int title_max = 1024;
inline constexpr int path_max = 2048;
inline constexpr int version_max = 512;
// The format, the longest time text and two process ids of ten characters each.
static_assert(std::char_traits<char>::length(header_format) + title_max + path_max + version_max +
                      log_time_text_size + 2 * 10 <
                  4096,
              "a header banner always fits its buffer");

// A second of backups holds at most this many names ("_1" ... before ".log").
inline constexpr int backups_per_second = 9999;

// The number of a backup name of this second: 0 for "<base>.log", n for "<base>_<n>.log";
// nothing for any other name.
inline std::optional<int> backup_number(std::string_view name, std::string_view base) {
    if (!name.starts_with(base) || !name.ends_with(".log") || name.size() < base.size() + 4) {
        return std::nullopt;
    }
    const std::string_view rest = name.substr(base.size(), name.size() - base.size() - 4);
    if (rest.empty()) {
        return 0;
    }
    if (rest.size() < 2 || rest.front() != '_' || rest[1] == '0') {
        return std::nullopt;
    }
    int n = 0;
    const auto [end, error] = std::from_chars(rest.data() + 1, rest.data() + rest.size(), n);
    if (end != rest.data() + rest.size()) {
        return std::nullopt;
    }
    return error == std::errc() ? n : backups_per_second; // a number past any limit fills the second
}

} // namespace log_banner

template <class IO, class LOCK, class CFG> void Log_Impl_T<IO, LOCK, CFG>::write_banner(const char* text) {
    if (cfg.charset() == log_charset_wide) {
        io->write_wide(to_wide(text).c_str());
    } else {
        io->write_text(text);
    }
    io->flush();
}

template <class IO, class LOCK, class CFG> void Log_Impl_T<IO, LOCK, CFG>::write_header(bool created) {
    if (cfg.style() == 256 || io == nullptr) {
        return;
    }
    std::string app;
    if (cfg.module() != 0) {
        app = module_file_name(cfg.module());
    }
    const std::string exe = module_file_name(0);
    if (app == exe) {
        app.clear();
    }
    // Line 5 always shows the executable; the version is the configured module's.
    const std::string version = version_text(app.empty() ? exe.c_str() : app.c_str());
    char when[log_time_text_size];
    time_text(when, false, false);
    const std::uint32_t pid = quarvel::platform::currentProcessId();
    char banner[banner_size];
    std::snprintf(banner, sizeof banner, log_banner::header_format, log_banner::title_max, cfg.title(),
                  created ? "Created" : "Continued", when, log_banner::path_max, exe.c_str(),
                  static_cast<int>(pid), static_cast<unsigned>(pid), log_banner::version_max,
                  version.c_str());
    write_banner(banner);
}

template <class IO, class LOCK, class CFG> void Log_Impl_T<IO, LOCK, CFG>::write_trailer(bool end) {
    if (cfg.style() == 256 || io == nullptr) {
        return;
    }
    char when[log_time_text_size];
    time_text(when, false, false);
    const std::uint32_t pid = quarvel::platform::currentProcessId();
    char banner[banner_size];
    std::snprintf(banner, sizeof banner, log_banner::trailer_format, log_banner::title_max, cfg.title(),
                  end ? "End" : "Continue", when, static_cast<int>(pid), static_cast<unsigned>(pid));
    write_banner(banner);
}

// The file itself with `overwrite`; otherwise "<file up to its last '.'>_<time>.log", and when
// that second has backups already, "_<n>.log" with n one above the highest of them, so that a
// second rollover within one second keeps the first backup and the names keep the order in which
// the backups were made. Empty when no name of at most name_max characters is free.
template <class IO, class LOCK, class CFG> std::string Log_Impl_T<IO, LOCK, CFG>::backup_name() {
    const std::string file = cfg.file();
    if (cfg.overwrite()) {
        return file;
    }
    const std::string stem = file.substr(0, file.find_last_of('.'));
    char when[log_time_text_size];
    time_text(when, true, false);
    const std::string base = stem + "_" + when;
    const std::size_t cut = base.find_last_of("/\\");
    const std::string base_name = cut == std::string::npos ? base : base.substr(cut + 1);
    std::vector<quarvel::platform::FolderEntry> taken;
    static_cast<void>(
        quarvel::platform::findEntries(base + "*.log", taken)); // none taken when nothing matches
    int next = 0;
    for (const auto& entry : taken) {
        if (const auto n = log_banner::backup_number(entry.name, base_name)) {
            next = std::max(next, *n + 1);
        }
    }
    if (next > log_banner::backups_per_second) {
        return {};
    }
    const std::string name = next == 0 ? base + ".log" : base + "_" + std::to_string(next) + ".log";
    return name.size() <= name_max ? name : std::string();
}

// Deletes one backup once there are maxcount of them: the second oldest (the oldest when it is
// the only one). Age is the order the names give with their numbers compared as numbers.
template <class IO, class LOCK, class CFG> void Log_Impl_T<IO, LOCK, CFG>::prune_backups() const {
    std::string directory;
    directory_of(directory, cfg.file(), '/');
    if (directory.empty()) {
        directory = "./";
    }
    std::string pattern;
    stem_of(pattern, cfg.file(), '/');
    pattern += "_*.log";
    std::vector<std::string> backups;
    find_files(directory.c_str(), pattern.c_str(), backups, true);
    std::sort(backups.begin(), backups.end(), made_before);
    if (backups.size() < static_cast<std::size_t>(cfg.maxcount())) {
        return;
    }
    // A failure is retried next time.
    static_cast<void>(quarvel::platform::removeFile(backups.size() > 1 ? backups[1] : backups[0]));
}

template <class IO, class LOCK, class CFG> int Log_Impl_T<IO, LOCK, CFG>::rollover() {
    const std::string name = backup_name();
    if (name.empty()) {
        return ENAMETOOLONG; // no backup can be named: the file keeps its lines and grows on
    }
    if (cfg.maxcount() > 0) {
        prune_backups();
    }
    if (cfg.head()) {
        write_trailer(false);
    }
    const int rc = io != nullptr ? io->backup_and_truncate(name.c_str()) : 0;
    if (cfg.head()) {
        write_header(false);
    }
    return rc;
}
