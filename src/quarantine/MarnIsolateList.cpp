#include "quarantine/MarnIsolateList.h"

#include "platform/LastError.h"
#include "platform/TextFile.h"
#include "quarantine/IndexArchiveCheck.h"

#include <boost/archive/text_iarchive.hpp>
#include <boost/archive/text_oarchive.hpp>
#include <cerrno>
#include <exception>
#include <locale>
#include <sstream>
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

bool MarnIsolateList::purgeUnmarked() {
    std::lock_guard lock(m_lock);
    return std::erase_if(m_messageList, [](const auto& item) { return !item.second.marked; }) > 0;
}

std::map<std::string, MarnIsolateModel> MarnIsolateList::entries() const {
    std::lock_guard lock(m_lock);
    return m_messageList;
}

std::string MarnIsolateList::toArchiveText() const {
    std::ostringstream stream;
    // Numbers in the layout are plain digits whatever locale the host made global.
    stream.imbue(std::locale::classic());
    {
        boost::archive::text_oarchive archive(stream);
        std::lock_guard lock(m_lock);
        const MarnIsolateList& self = *this;
        archive << self;
    } // the archive's destructor ends the text with a line break
    return std::move(stream).str();
}

void MarnIsolateList::fromArchiveText(const std::string& text) {
    // Checked whole first: the archive reader would pad a cut text, allocate what a length says
    // and ignore what follows the object. A text that fails leaves the entries as they were.
    if (!isWholeIndexArchive(text)) {
        throw std::runtime_error("the index archive is not whole");
    }
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    boost::archive::text_iarchive archive(stream);
    std::lock_guard lock(m_lock);
    archive >> *this;
}

IndexFileState MarnIsolateList::load(const platform::ConfinedFolder& folder, const std::string& name) {
    const auto stamp = platform::fileStamp(folder, name);
    if (!stamp) {
        if (platform::lastError() != ENOENT) {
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
        if (m_stamp == stamp) {
            return IndexFileState::loaded;
        }
    }
    const std::optional<std::string> text = platform::readTextFile(folder, name);
    if (!text) {
        return IndexFileState::unreadable;
    }
    MarnIsolateList read;
    try {
        read.fromArchiveText(*text);
    } catch (const std::exception&) {
        return IndexFileState::unreadable;
    }
    std::lock_guard lock(m_lock);
    m_messageList = std::move(read.m_messageList);
    m_stamp = stamp;
    return IndexFileState::loaded;
}

bool MarnIsolateList::save(const platform::ConfinedFolder& folder, const std::string& name) {
    std::string text;
    try {
        text = toArchiveText();
    } catch (const std::exception&) {
        return false;
    }
    // Which files were quarantined, and why, is the owner's business alone.
    if (!platform::writeTextFileAtomically(folder, name, text, platform::FileAccess::ownerOnly)) {
        return false;
    }
    const auto stamp = platform::fileStamp(folder, name);
    std::lock_guard lock(m_lock);
    m_stamp = stamp;
    return true;
}

IndexFileState MarnIsolateList::load(const std::string& file) {
    const auto entry = platform::ConfinedFolder::openEntry(file, false);
    if (!entry) {
        if (!platform::isNotFound(platform::lastError())) {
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

bool MarnIsolateList::save(const std::string& file) {
    const auto entry = platform::ConfinedFolder::openEntry(file, false);
    return entry && save(entry->folder, entry->name);
}

} // namespace quarvel::quarantine
