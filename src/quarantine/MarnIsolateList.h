// The quarantine index of one store: stored-file key (md5Text of the path) -> entry, kept in
// memory and in the store's index file as a text archive in text mode (IndexArchive.h).
#pragma once

#include "platform/ConfinedFolder.h"
#include "platform/FileStamp.h"
#include "quarantine/MarnIsolateModel.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace quarvel::quarantine {

// What load found.
enum class IndexFileState {
    loaded,    // as the file holds it: read now, or unchanged since this index last read or wrote it
    missing,   // no index file: the index is empty
    unreadable // a file that cannot be read or parsed, or is not a regular file (a link, a folder):
               // it must be neither overwritten nor trusted
};

class MarnIsolateList {
public:
    // An empty key does nothing (find returns a default entry).
    void put(const std::string& key, const MarnIsolateModel& entry);
    void erase(const std::string& key);
    MarnIsolateModel find(const std::string& key) const;
    void clearMarks();
    void mark(const std::string& key, bool value);
    // True when it removed any.
    bool purgeUnmarked();
    // Drops every entry, for an index to be rebuilt.
    void clear();
    std::map<std::string, MarnIsolateModel> entries() const;

    // Brings the index up to date with its file: reads it when it changed (identity, size or
    // times) since this index last read or wrote it, so that changes other processes made are
    // seen; otherwise the index in memory serves. A file that vanished after being read leaves
    // the index empty. An unreadable file leaves the index as it was.
    IndexFileState load(const platform::ConfinedFolder& folder, const std::string& name);
    // Writes the whole index to the file through a temporary file and a rename. The error when it
    // could not be written; the file is then as it was.
    platform::Result<void> save(const platform::ConfinedFolder& folder, const std::string& name);
    // The same for a file named by a path text, its folder reached as ConfinedFolder walks.
    IndexFileState load(const std::string& file);
    platform::Result<void> save(const std::string& file);

    // The index as the archive text (line feeds, before text mode) and back; fromArchiveText
    // gives false, leaving the entries as they were, for a text that is not one whole index
    // archive (IndexArchive.h).
    std::string toArchiveText() const;
    bool fromArchiveText(const std::string& text);

private:
    mutable std::mutex m_lock;
    std::map<std::string, MarnIsolateModel> m_messageList;
    std::optional<platform::FileStamp> m_stamp; // the file as this index last read or wrote it
};

} // namespace quarvel::quarantine
