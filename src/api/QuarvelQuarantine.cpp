#include "api/ActivityLog.h"
#include "api/IsolateRequests.h"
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

using quarvel::quarantine::Failure;

// The one place a failure becomes the file-system library's error: a folder that cannot be
// created or queried, as isolate and restore promise.
void raiseIfRaised(const Failure& failure) {
    if (failure.raised) {
        quarvel::util::raiseFileSystemError(failure.error.step, failure.error.path, failure.error.code);
    }
}

// The one place a reason reaches the host's errno, which it shares with the library: 0, or why.
void tellErrno(int code) {
    errno = code;
}

// Why an operation failed, once a failure it raises is raised.
const quarvel::platform::Error& reasonOf(const Failure& failure) {
    raiseIfRaised(failure);
    return failure.error;
}
const quarvel::platform::Error& reasonOf(const quarvel::platform::Error& error) {
    return error;
}

// The one place a quarantine result becomes the exported one: done or not, errno saying why not,
// or, when done, the reason the operation gives (why the source or the record stays; 0 none).
template <class Result, class Kept> bool delivered(const Result& result, Kept kept) {
    if (!result) {
        tellErrno(reasonOf(result.error()).code);
        return false;
    }
    tellErrno(kept(*result));
    return true;
}

// A path refused before anything is walked (IsolateRequests.h): false, its reason in errno.
bool refused(const quarvel::platform::Error& error) {
    tellErrno(error.code);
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
    return line.ended(
        delivered(quarvel::quarantine::isolateFile(quarvel::platform::DriveText(*text), info, deleteSource),
                  [](const quarvel::quarantine::Isolated& done) { return done.sourceKept; }));
}

bool Quarvel::unisolateFile(const std::string& path) {
    const auto text = quarvel::api::quarantineText(path);
    quarvel::api::ActivityLine line("restore", text ? *text : path, "");
    if (!text) {
        return line.ended(refused(text.error()));
    }
    // On success errno says why the record stays (0: it went).
    return line.ended(delivered(quarvel::quarantine::unisolateFile(quarvel::platform::DriveText(*text)),
                                [](const quarvel::quarantine::Restored& done) { return done.recordKept; }));
}

bool Quarvel::unisolateFileTo(const std::string& path, const std::string& folder) {
    const auto text = quarvel::api::quarantineText(path);
    const auto into = quarvel::api::restoreFolder(folder);
    quarvel::api::ActivityLine line("restore", text ? *text : path, "", "to " + (into ? **into : folder));
    if (!text || !into) {
        return line.ended(refused(text ? into.error() : text.error()));
    }
    return line.ended(
        delivered(quarvel::quarantine::unisolateFile(quarvel::platform::DriveText(*text), *into),
                  [](const quarvel::quarantine::Restored& done) { return done.recordKept; }));
}

std::vector<MarnIsolateResult> Quarvel::isolateFiles(const std::vector<MarnIsolateRequest>& files,
                                                     bool deleteSource) {
    auto results = quarvel::api::isolateRequests(files, deleteSource);
    if (!results) {
        raiseIfRaised(results.error());
        return {};
    }
    return std::move(*results);
}

bool Quarvel::purgeFile(const std::string& path) {
    const auto text = quarvel::api::quarantineText(path);
    quarvel::api::ActivityLine line("purge", text ? *text : path, "");
    if (!text) {
        return line.ended(refused(text.error()));
    }
    // When purged errno is 0, or why the copy stays for the next listing.
    return line.ended(delivered(quarvel::quarantine::purgeFile(quarvel::platform::DriveText(*text)),
                                [](const quarvel::quarantine::Purged& done) { return done.copyKept; }));
}

std::vector<MarnIsolateFile> Quarvel::getIsolateFiles(const std::string& drive) {
    auto listing = quarvel::quarantine::getIsolateFiles(drive);
    tellErrno(listing.incomplete); // 0 for a whole listing
    return std::move(listing.files);
}

MarnRepairResult Quarvel::repairIsolateFiles(const std::string& drive) {
    auto outcome = quarvel::quarantine::repairStore(drive);
    MarnRepairResult result;
    result.repaired = !outcome.failure;
    result.error = outcome.failure ? outcome.failure->code : 0;
    result.entriesBack = outcome.entriesBack;
    const std::string store = quarvel::util::storeFolder(drive, outcome.storeName);
    for (const std::string& name : outcome.withoutRecord) {
        result.withoutRecord.push_back(store + "\\" + name);
    }
    if (!outcome.damagedName.empty()) {
        result.damagedIndex = store + "\\" + outcome.damagedName;
    }
    tellErrno(result.error);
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
