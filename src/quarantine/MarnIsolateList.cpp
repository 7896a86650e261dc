/*
 * Keeps a map of entries under one mutex, together with the stamp of the file they were last
 * matched to. A load compares stamps and reads the file only when they differ; a save writes the
 * whole map and takes the new stamp. Edits change memory alone until a save and leave the stamp as
 * it is. The mutex is not recursive, so methods that call one another do so without holding it.
 */
#include "quarantine/MarnIsolateList.h"

#include "platform/TextFile.h"
#include "quarantine/IndexArchive.h"

#include <cerrno>
#include <new>
#include <stdexcept>

namespace quarvel::quarantine {

void MarnIsolateList::put(const std::string& key, const MarnIsolateModel& entry) {
    if (key.empty()) {
        return;
    }
    std::lock_guard lock(m_lock);
    m_messageList[key] = entry;
}

void MarnIsolateList::erase(const std::string& key) {
    if (key.empty()) {
        return;
    }
    std::lock_guard lock(m_lock);
    m_messageList.erase(key);
}

// Gives a copy, so the caller holds nothing of the map once the lock is let go. A miss gives a
// default entry, which isolateFile and purgeFile tell by its empty path.
MarnIsolateModel MarnIsolateList::find(const std::string& key) const {
    if (key.empty()) {
        return {};
    }
    std::lock_guard lock(m_lock);
    const auto found = m_messageList.find(key);
    return found == m_messageList.end() ? MarnIsolateModel{} : found->second;
}

void MarnIsolateList::clearMarks() {
    std::lock_guard lock(m_lock);
    for (auto& [key, entry] : m_messageList) {
        entry.marked = false;
    }
}

void MarnIsolateList::mark(const std::string& key, bool value) {
    if (key.empty()) {
        return;
    }
    std::lock_guard lock(m_lock);
    const auto found = m_messageList.find(key);
    if (found != m_messageList.end()) {
        found->second.marked = value;
    }
}

// Last step of a sweep: clearMarks, mark for the keys still wanted, then this. With a and b held
// and only a marked, b goes and the result is true. The lock is let go between the calls, so an
// entry put unmarked in between goes too.
bool MarnIsolateList::purgeUnmarked() {
    std::lock_guard lock(m_lock);
    return std::erase_if(m_messageList, [](const auto& item) { return !item.second.marked; }) > 0;
}

void MarnIsolateList::clear() {
    std::lock_guard lock(m_lock);
    m_messageList.clear();
}

std::map<std::string, MarnIsolateModel> MarnIsolateList::entries() const {
    std::lock_guard lock(m_lock);
    return m_messageList;
}

std::string MarnIsolateList::toArchiveText() const {
    std::lock_guard lock(m_lock);
    return writeIndexArchive(m_messageList);
}

bool MarnIsolateList::fromArchiveText(const std::string& text) {
    auto read = readIndexArchive(text);
    if (!read) {
        return false;
    }
    std::lock_guard lock(m_lock);
    m_messageList = std::move(*read);
    return true;
}

IndexFileState MarnIsolateList::load(const platform::ConfinedFolder& folder, const std::string& name) {
    // Taken before the text is read: a change made in between leaves an older stamp here, so the
    // next load reads the file again.
    const auto stamp = platform::fileStamp(folder, name);
    if (!stamp) {
        if (stamp.error().code != ENOENT) {
            return IndexFileState::unreadable;
        }
        std::lock_guard lock(m_lock);
        if (m_stamp) { // read or written before, deleted since: the file's truth is an empty index
            m_messageList.clear();
            m_stamp.reset();
        }
        return IndexFileState::missing;
    }
    if (!stamp->regular) {
        return IndexFileState::unreadable; // a link, a folder, a pipe: nothing here to trust
    }
    {
        std::lock_guard lock(m_lock);
        // Edits not yet saved survive this, since the file has not changed; a caller whose save
        // failed has to undo them itself.
        if (m_stamp == *stamp) {
            return IndexFileState::loaded;
        }
    }
    const auto text = platform::readTextFile(folder, name);
    if (!text) {
        return IndexFileState::unreadable;
    }
    auto read = readIndexArchive(*text);
    if (!read) {
        return IndexFileState::unreadable;
    }
    // Reached only with a fully parsed archive, so entries and stamp change together or not at
    // all.
    std::lock_guard lock(m_lock);
    m_messageList = std::move(*read);
    m_stamp = *stamp;
    return IndexFileState::loaded;
}

platform::Result<void> MarnIsolateList::save(const platform::ConfinedFolder& folder,
                                             const std::string& name) {
    std::string text;
    try {
        // Takes the lock itself, so none is held here. Running out of memory is reported before
        // the file is touched.
        text = toArchiveText();
    } catch (const std::bad_alloc&) {
        return platform::failure(ENOMEM, "toArchiveText", name);
    }
    // Which files were quarantined, and why, is the owner's business alone.
    if (const auto written =
            platform::writeTextFileAtomically(folder, name, text, platform::FileAccess::ownerOnly);
        !written) {
        return written;
    }
    const auto stamp = platform::fileStamp(folder, name);
    std::lock_guard lock(m_lock);
    // Without a stamp the next load has nothing to match and reads the file again.
    m_stamp = stamp ? std::optional<platform::FileStamp>(*stamp) : std::nullopt;
    return {};
}

IndexFileState MarnIsolateList::load(const std::string& file) {
    const auto entry =
        platform::ConfinedFolder::openEntry(platform::NativePath::of(platform::DriveText(file)), false);
    if (!entry) {
        if (!entry.error().notFound()) {
            return IndexFileState::unreadable;
        }
        std::lock_guard lock(m_lock);
        if (m_stamp) { // no folder for it any more: as a deleted file, an empty index
            m_messageList.clear();
            m_stamp.reset();
        }
        return IndexFileState::missing;
    }
    return load(entry->folder, entry->name);
}

platform::Result<void> MarnIsolateList::save(const std::string& file) {
    const auto entry =
        platform::ConfinedFolder::openEntry(platform::NativePath::of(platform::DriveText(file)), false);
    if (!entry) {
        return entry.error();
    }
    return save(entry->folder, entry->name);
}

} // namespace quarvel::quarantine
