#include "quarantine/PendingRestores.h"

#include "platform/AtomicFile.h"
#include "platform/FileRemoval.h"
#include "platform/FolderListing.h"
#include "platform/InputFile.h"
#include "platform/NativePath.h"
#include "util/FileHelpers.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <optional>

namespace quarvel::quarantine {
namespace {

// The store's subfolder of records: a folder, so that no listing of stored copies takes a
// record for one.
constexpr std::string_view kRecordsFolder = "pending-restores";
// A record: the temporary's name, a line feed, the folder's native path to the end.
constexpr std::size_t kLongestRecord = 64 * 1024;
// How long a record whose temporary is not there is kept for it.
constexpr std::chrono::milliseconds kAbsentTemporaryKept = std::chrono::minutes(10);

// A record's name: the temporary's without its leading dot, so that it never passes for a
// temporary of the records' own writing.
std::string recordNameOf(std::string_view temporaryName) {
    return std::string(temporaryName.substr(1));
}

struct Record {
    std::string temporaryName;
    std::string folder;
};

std::optional<Record> readRecord(const platform::ConfinedFolder& records, const std::string& name) {
    platform::InputFile file(records, name);
    if (!file.isOpen()) {
        return std::nullopt;
    }
    std::string text;
    std::array<char, 4096> chunk{};
    while (text.size() <= kLongestRecord) {
        const auto got = file.read(chunk.data(), chunk.size());
        if (!got) {
            return std::nullopt;
        }
        if (*got == 0) {
            break;
        }
        text.append(chunk.data(), *got);
    }
    const auto feed = text.find('\n');
    if (feed == std::string::npos || text.size() > kLongestRecord) {
        return std::nullopt;
    }
    Record record{text.substr(0, feed), text.substr(feed + 1)};
    if (!record.temporaryName.starts_with(platform::kTemporaryNamePrefix) ||
        recordNameOf(record.temporaryName) != name || record.folder.empty()) {
        return std::nullopt;
    }
    return record;
}

// Whether the record is done with: its temporary removed, or no longer one, or its folder gone;
// a temporary not there (yet: a file system that finishes a killed writer's requests after it is
// gone can still make it) once the record is old. False while the folder cannot be reached for
// another reason.
bool finish(const Record& record, std::int64_t recordedMs) {
    const auto folder = platform::ConfinedFolder::open(platform::NativePath(record.folder),
                                                       platform::ConfinedFolder::Missing::fail);
    if (!folder) {
        const int error = folder.error().code;
        return error == ENOENT || error == ENOTDIR;
    }
    const auto removed = platform::AtomicFile::removeLeftover(*folder, record.temporaryName);
    if (!removed) {
        return removed.error().code == EEXIST;
    }
    if (*removed) {
        return true;
    }
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    return recordedMs == 0 || now - recordedMs > kAbsentTemporaryKept.count() || now < recordedMs;
}

// Removes what killed restores left, record by record, and the records done with.
void removeRecords(const platform::ConfinedFolder& records) {
    std::vector<platform::FolderFile> files;
    static_cast<void>(platform::listFolderFiles(records, files)); // what it gave is tidied
    for (const auto& file : files) {
        if (!file.regular) {
            continue;
        }
        if (std::string_view(file.name).starts_with(platform::kTemporaryNamePrefix)) {
            static_cast<void>(platform::removeFolderFile(records, file.name)); // its writing was cut short
            continue;
        }
        const auto record = readRecord(records, file.name);
        if (!record || finish(*record, util::fileTimeToMilliseconds(file.creationFileTime))) {
            static_cast<void>(platform::removeFolderFile(records, file.name));
        }
    }
}

} // namespace

PendingRestore::PendingRestore(const platform::ConfinedFolder& store, std::string folder)
    : m_store(store), m_folder(std::move(folder)) {}

PendingRestore::~PendingRestore() {
    if (m_records.empty()) {
        return;
    }
    if (const auto records = m_store.openOwnFolder(kRecordsFolder)) {
        for (const std::string& name : m_records) {
            static_cast<void>(platform::removeFolderFile(*records, name));
        }
    }
    // The store as it was, unless others are pending.
    static_cast<void>(platform::removeEmptyFolder(m_store, kRecordsFolder));
}

platform::Result<void> PendingRestore::record(std::string_view temporaryName) {
    auto records = m_store.openOwnFolder(kRecordsFolder);
    if (!records && records.error().code == ENOENT) {
        const auto created = m_store.createOwnFolder(kRecordsFolder);
        if (created || created.error().code == EEXIST) {
            records = m_store.openOwnFolder(kRecordsFolder);
        } else {
            return created;
        }
    }
    if (!records) {
        return std::move(records).error();
    }
    const std::string name = recordNameOf(temporaryName);
    platform::AtomicFile file(std::move(*records), name);
    const std::string text = std::string(temporaryName) + "\n" + m_folder;
    if (auto kept = file.keepFromOthers(); !kept) {
        return kept; // it names a folder of the user's
    }
    if (auto written = file.write(text.data(), text.size()); !written) {
        return written;
    }
    if (auto committed = file.commit(platform::Durability::flushed); !committed) {
        return committed;
    }
    m_records.push_back(name);
    return {};
}

void finishPendingRestores(const platform::ConfinedFolder& store) {
    {
        const auto records = store.openOwnFolder(kRecordsFolder);
        if (!records) {
            return; // none (ENOENT), or not to be trusted: nothing in it is acted on
        }
        removeRecords(*records);
    } // closed before its folder is removed
    // Unless a record stays for a later operation.
    static_cast<void>(platform::removeEmptyFolder(store, kRecordsFolder));
}

} // namespace quarvel::quarantine
