#include "quarantine/CopyRecords.h"

#include "platform/FileRecord.h"
#include "platform/FolderListing.h"
#include "quarantine/CopyRecord.h"
#include "quarantine/KeptCopies.h"
#include "util/Md5Text.h"
#include "util/PathHelpers.h"
#include "util/StoreNames.h"

#include <cerrno>
#include <chrono>

namespace quarvel::quarantine {

platform::Result<void> keepCopyRecord(platform::AtomicFile& copy, const std::string& path,
                                      const std::string& info, std::int64_t size) {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    auto kept = copy.keepRecord(encodeCopyRecord({path, info, now.count(), size}));
    if (!kept && kept.error().code != ENOTSUP && kept.error().code != E2BIG) {
        return kept;
    }
    return {};
}

std::optional<MarnIsolateModel> recordedEntry(const platform::ConfinedFolder& store, const std::string& name,
                                              const std::string& key) {
    const auto bytes = platform::fileRecord(store, name);
    const auto record = bytes ? decodeCopyRecord(*bytes) : std::nullopt;
    if (!record || record->path.empty() || util::md5Text(record->path) != key) {
        return std::nullopt;
    }
    MarnIsolateModel entry;
    entry.path = record->path;
    entry.info = record->info;
    return entry;
}

platform::Result<void> storedCopies(const platform::ConfinedFolder& store, const std::string& drive,
                                    std::vector<StoredCopy>& copies) {
    std::vector<platform::FolderFile> files;
    auto listed = platform::listFolderFiles(store, files);
    const std::string folder = util::storeFolder(drive);
    for (const auto& file : files) {
        const std::string pathText = folder + "\\" + file.name;
        if (!file.regular || util::isIndexFile(pathText) || util::isAccessListFile(pathText)) {
            continue;
        }
        std::string key = util::fileNamePart(pathText, "\\", false);
        if (!key.empty()) {
            copies.push_back({file.name, std::move(key)});
        }
    }
    return listed;
}

Recovery recoverEntries(const platform::ConfinedFolder& store, const std::string& drive,
                        MarnIsolateList& index) {
    Recovery found;
    std::vector<StoredCopy> copies;
    auto kept = readKeptCopies(store);
    if (auto listed = storedCopies(store, drive, copies); !listed) {
        found.error = std::move(listed).error();
        return found;
    }
    if (!kept) {
        found.error = std::move(kept).error();
        return found;
    }
    const KeptCopies before = *kept;
    for (const StoredCopy& copy : copies) {
        if (!index.find(copy.key).path.empty()) {
            continue;
        }
        if (const auto entry = recordedEntry(store, copy.name, copy.key)) {
            index.put(copy.key, *entry);
            ++found.entriesBack;
            continue;
        }
        kept->insert(copy.name);
        found.withoutRecord.push_back(copy.name);
    }
    // The kept copies go on the disk before any index without them can be saved.
    if (*kept != before) {
        if (auto written = writeKeptCopies(store, *kept); !written) {
            found.error = std::move(written).error();
        }
    }
    return found;
}

IndexFileState withRecoveredEntries(IndexFileState state, const platform::ConfinedFolder& store,
                                    const std::string& drive, MarnIsolateList& index) {
    if (state != IndexFileState::missing) {
        return state;
    }
    return recoverEntries(store, drive, index).error ? IndexFileState::unreadable : state;
}

} // namespace quarvel::quarantine
