// Read-ahead for a folder scan: while one file is scanned, the next ones of the list are already
// on their way from the disk, so that the scanning thread does not wait for each in turn.
#pragma once

#include "scan/CollectFiles.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace quarvel::scan {

class FolderReadAhead {
public:
    // At most this many files, and this many bytes of them, are asked for ahead of the scan.
    static constexpr std::size_t kMaxFiles = 16;
    static constexpr std::uint64_t kMaxBytes = std::uint64_t{8} << 20;
    // After this many files in a row that needed nothing from the disk, the list is taken to be
    // in memory and the hints stop, until a scan has to read from the disk again.
    static constexpr std::size_t kQuietFiles = 32;

    // The list must outlive this object. Files for which needsReading says false are not asked for.
    explicit FolderReadAhead(const std::vector<FoundFile>& files,
                             std::function<bool(const FoundFile&)> needsReading = {});

    // Called before the file at `index` (from 0) is scanned. Only hints: what is scanned, in which
    // order, and what is reported are not affected, and a file that cannot be read ahead is
    // simply scanned as it comes. Never throws.
    void beforeScanning(std::size_t index) noexcept;

private:
    struct Hinted {
        std::size_t index;
        std::uint64_t bytes;
    };

    bool diskWasRead();
    void askAhead(std::size_t index);

    const std::vector<FoundFile>& m_files;
    std::function<bool(const FoundFile&)> m_needsReading;
    std::deque<Hinted> m_window; // files asked for and not scanned yet, in list order
    std::uint64_t m_bytesAhead = 0;
    std::size_t m_next = 0; // the first file not asked for yet
    bool m_active = true;
    std::size_t m_quiet = 0; // files in a row that read nothing from the disk
    std::uint64_t m_blocks = 0;
    bool m_counted = false; // whether the thread's disk reads can be counted at all
};

} // namespace quarvel::scan
