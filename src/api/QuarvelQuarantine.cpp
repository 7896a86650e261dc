#include "api/ActivityLog.h"
#include "api/IsolateRequests.h"
#include "platform/LastError.h"
#include "quarantine/IsolateBatch.h"
#include "quarantine/PurgeFile.h"
#include "quarantine/Quarantine.h"
#include "quarantine/RepairStore.h"
#include "quarvel/Quarvel.h"
#include "util/FileSystemError.h"
#include "util/StoreNames.h"

#include <cerrno>
#include <string>

namespace {

// The one place where the quarantine's results meet the host: a folder that cannot be created or
// queried raises the file-system library's error, as isolate and restore promise; anything else
// is the result, its reason in errno, which the host shares with the library.
void raiseIfAny(const std::optional<quarvel::quarantine::FolderFailure>& failure) {
    if (failure) {
        quarvel::util::raiseFileSystemError(failure->operation, failure->path, failure->code);
    }
}

bool delivered(const quarvel::quarantine::Outcome& outcome) {
    raiseIfAny(outcome.failure);
    errno = quarvel::platform::lastError();
    return outcome.done;
}

// A path refused before anything is walked (IsolateRequests.h): false, its reason in errno.
bool refused(const quarvel::platform::Error& error) {
    errno = error.code;
    return false;
}

} // namespace

bool Quarvel::isolateFile(const std::string& path, const std::string& info, bool deleteSource) {
    const auto text = quarvel::api::isolateText(path);
    quarvel::api::ActivityLine line("isolate", text ? *text : path, info,
                                    deleteSource ? "delete source" : "");
    if (!text) {
        return line.ended(refused(text.error()));
    }
    // On success errno says why the source was not deleted (0: it was).
    return line.ended(delivered(quarvel::quarantine::isolateFile(*text, info, deleteSource)));
}

bool Quarvel::unisolateFile(const std::string& path) {
    const auto text = quarvel::api::quarantineText(path);
    quarvel::api::ActivityLine line("restore", text ? *text : path, "");
    if (!text) {
        return line.ended(refused(text.error()));
    }
    // On success errno says why the record stays (0: it went).
    return line.ended(delivered(quarvel::quarantine::unisolateFile(*text)));
}

bool Quarvel::unisolateFileTo(const std::string& path, const std::string& folder) {
    const auto text = quarvel::api::quarantineText(path);
    const auto into = quarvel::api::restoreFolder(folder);
    quarvel::api::ActivityLine line("restore", text ? *text : path, "", "to " + (into ? *into : folder));
    if (!text || !into) {
        return line.ended(refused(text ? into.error() : text.error()));
    }
    return line.ended(delivered(quarvel::quarantine::unisolateFile(*text, *into)));
}

std::vector<MarnIsolateResult> Quarvel::isolateFiles(const std::vector<MarnIsolateRequest>& files,
                                                     bool deleteSource) {
    std::optional<quarvel::quarantine::FolderFailure> failure;
    auto results = quarvel::api::isolateRequests(files, deleteSource, &failure);
    raiseIfAny(failure);
    return results;
}

bool Quarvel::purgeFile(const std::string& path) {
    const auto text = quarvel::api::quarantineText(path);
    quarvel::api::ActivityLine line("purge", text ? *text : path, "");
    if (!text) {
        return line.ended(refused(text.error()));
    }
    const bool purged = quarvel::quarantine::purgeFile(*text);
    errno = quarvel::platform::lastError(); // when purged: 0, or why the copy stays for the next listing
    return line.ended(purged);
}

std::vector<MarnIsolateFile> Quarvel::getIsolateFiles(const std::string& drive) {
    auto files = quarvel::quarantine::getIsolateFiles(drive);
    errno = quarvel::platform::lastError(); // 0 for a whole listing
    return files;
}

MarnRepairResult Quarvel::repairIsolateFiles(const std::string& drive) {
    auto outcome = quarvel::quarantine::repairStore(drive);
    MarnRepairResult result;
    result.repaired = outcome.done;
    result.error = outcome.done ? 0 : quarvel::platform::lastError();
    result.entriesBack = outcome.entriesBack;
    const std::string store = quarvel::util::storeFolder(drive, outcome.storeName);
    for (const std::string& name : outcome.withoutRecord) {
        result.withoutRecord.push_back(store + "\\" + name);
    }
    if (!outcome.damagedName.empty()) {
        result.damagedIndex = store + "\\" + outcome.damagedName;
    }
    errno = result.error;
    quarvel::api::logActivity({.operation = "repair",
                               .path = drive,
                               .info = {},
                               .detail = "entries back " + std::to_string(result.entriesBack) +
                                         ", copies without a record " +
                                         std::to_string(result.withoutRecord.size()),
                               .done = result.repaired,
                               .error = result.error});
    return result;
}
