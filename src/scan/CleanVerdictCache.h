// Clean verdicts kept between scans, so that a folder scan need not read again a file that an
// earlier scan with the same engine found clean and that has not changed since.
//
// The cache is the running user's own: one file in a folder of the user's cache folder that
// only the user may use (a folder or file of another owner, or a link, is refused). It is read
// once when opened; save() writes it back under the folder's lock, merged with what other scans
// saved meanwhile, replacing the file only when the new one is whole. A file that is damaged or
// another user's reads as empty, and one written for another engine (another engine library,
// other databases, options or limits) holds nothing for this one.
#pragma once

#include "platform/ConfinedFolder.h"
#include "scan/VerdictCacheCodec.h"

#include <optional>
#include <string>
#include <string_view>

namespace quarvel::scan {

class CleanVerdictCache {
public:
    static constexpr std::string_view kProgramFolder = "quarvel";
    static constexpr std::string_view kFileName = "clean-verdicts";

    // The cache in the user's cache folder (platform/CacheFolder.h) for the engine that engineKey
    // describes. Nothing when that folder cannot be had for the user alone.
    static std::optional<CleanVerdictCache> open(std::string engineKey);
    // The same in a folder of the caller's choice (native path), created when missing.
    static std::optional<CleanVerdictCache> openIn(const std::string& folder, std::string engineKey);

    // Whether a clean verdict is kept for the file as the key describes it.
    bool holds(const CleanFileKey& key) const;
    // The same, and a file that is held counts as seen now (the oldest are dropped first).
    bool take(const CleanFileKey& key);
    // Keeps a clean verdict for the file.
    void keep(const CleanFileKey& key);

    // Writes what this object took or kept into the cache file, with what the file holds for
    // the same engine by then. True when there was nothing to write or it is written.
    bool save();

private:
    CleanVerdictCache(platform::ConfinedFolder folder, std::string engineKey);
    // What the cache file holds for this engine; nothing for a file refused, damaged or missing.
    CleanFiles read() const;

    platform::ConfinedFolder m_folder;
    std::string m_engineKey;
    CleanFiles m_files; // as read when opened, and kept since
    CleanFiles m_seen;  // taken or kept by this object, to be saved
    std::int64_t m_now; // s since 1970, when opened
};

} // namespace quarvel::scan
