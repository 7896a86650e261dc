#include "scan/FolderReadAhead.h"

#include "platform/ReadAhead.h"

#include <algorithm>
#include <utility>

namespace quarvel::scan {

FolderReadAhead::FolderReadAhead(const std::vector<FoundFile>& files,
                                 std::function<bool(const FoundFile&)> needsReading)
    : m_files(files), m_needsReading(std::move(needsReading)) {
    const auto blocks = platform::threadBlocksRead();
    m_counted = blocks.has_value();
    m_blocks = blocks.value_or(0);
}

// Whether the thread read anything from the disk since the last call: the previous file's scan
// or the hints given before it.
bool FolderReadAhead::diskWasRead() {
    if (!m_counted) {
        return true; // cannot tell: keep hinting
    }
    const auto blocks = platform::threadBlocksRead();
    if (!blocks) {
        return true;
    }
    const bool read = *blocks != m_blocks;
    m_blocks = *blocks;
    return read;
}

void FolderReadAhead::beforeScanning(std::size_t index) noexcept {
    if (diskWasRead()) {
        m_quiet = 0;
        m_active = true;
    } else if (m_active && ++m_quiet >= kQuietFiles) {
        // Everything came from memory for a while: hints would only cost system calls.
        m_active = false;
        m_window.clear();
        m_bytesAhead = 0;
        m_next = 0; // when the hints start again, they start after the file then scanned
    }
    while (!m_window.empty() && m_window.front().index <= index) {
        m_bytesAhead -= m_window.front().bytes;
        m_window.pop_front();
    }
    m_next = std::max(m_next, index + 1);
    if (m_active) {
        try {
            askAhead(index);
        } catch (...) {
            // No room to note one more file: the window stays as it is.
        }
    }
}

// The next file is always asked for (a large one in part); more while the window has room.
void FolderReadAhead::askAhead(std::size_t index) {
    while (m_next < m_files.size() && m_next <= index + kMaxFiles &&
           (m_window.empty() || m_bytesAhead < kMaxBytes)) {
        const std::uint64_t room = m_window.empty() ? kMaxBytes : kMaxBytes - m_bytesAhead;
        const FoundFile& file = m_files[m_next];
        const bool skipped = !file.scanned() || (m_needsReading && !m_needsReading(file));
        const std::int64_t asked = skipped ? 0 : platform::readAhead(file.native, room).value_or(0);
        if (asked > 0) {
            m_window.push_back({m_next, static_cast<std::uint64_t>(asked)});
            m_bytesAhead += static_cast<std::uint64_t>(asked);
        }
        ++m_next;
    }
}

} // namespace quarvel::scan
