#include "scan/CleanVerdictCache.h"

#include "platform/AtomicFile.h"
#include "platform/CacheFolder.h"
#include "platform/FileOwner.h"
#include "platform/FolderLock.h"
#include "platform/InputFile.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace quarvel::scan {
namespace {

std::int64_t secondsNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void merge(CleanFiles& into, const CleanFiles& from) {
    for (const auto& [key, seen] : from) {
        auto [at, added] = into.emplace(key, seen);
        if (!added) {
            at->second = std::max(at->second, seen);
        }
    }
}

} // namespace

std::optional<CleanVerdictCache> CleanVerdictCache::open(std::string engineKey) {
    const auto folder = platform::programCacheFolder(kProgramFolder);
    if (!folder) {
        return std::nullopt;
    }
    return openIn(*folder, std::move(engineKey));
}

std::optional<CleanVerdictCache> CleanVerdictCache::openIn(const std::string& folder, std::string engineKey) {
    if (engineKey.empty() || engineKey.size() > kMaxEngineKeyLength) {
        return std::nullopt;
    }
    std::string path = folder;
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\')) {
        path.pop_back();
    }
    const std::size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos || cut + 1 >= path.size()) {
        return std::nullopt;
    }
    const auto parent =
        platform::ConfinedFolder::open(platform::NativePath(path.substr(0, std::max<std::size_t>(cut, 1))),
                                       platform::ConfinedFolder::Missing::create);
    if (!parent) {
        return std::nullopt;
    }
    const std::string name = path.substr(cut + 1);
    auto own = parent->openOwnFolder(name);
    if (!own) {
        static_cast<void>(parent->createOwnFolder(name)); // the opening says what stands there
        own = parent->openOwnFolder(name);                // what stands there now, by the same rules
    }
    if (!own) {
        return std::nullopt;
    }
    CleanVerdictCache cache(std::move(*own), std::move(engineKey));
    cache.m_files = cache.read();
    return cache;
}

CleanVerdictCache::CleanVerdictCache(platform::ConfinedFolder folder, std::string engineKey)
    : m_folder(std::move(folder)), m_engineKey(std::move(engineKey)), m_now(secondsNow()) {}

CleanFiles CleanVerdictCache::read() const {
    platform::InputFile file(m_folder, kFileName);
    // Only the user's own file: a verdict of someone else's could hide any file from the scan.
    if (!file.isOpen() || file.owner() != platform::effectiveUser() || file.size() > kMaxCacheFileSize) {
        return {};
    }
    std::string bytes(static_cast<std::size_t>(file.size()), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const auto n = file.read(bytes.data() + got, bytes.size() - got);
        if (!n || *n == 0) {
            return {};
        }
        got += *n;
    }
    auto content = decodeVerdictCache(bytes);
    if (!content || content->engineKey != m_engineKey) {
        return {};
    }
    return std::move(content->files);
}

bool CleanVerdictCache::holds(const CleanFileKey& key) const {
    return m_files.contains(key);
}

bool CleanVerdictCache::take(const CleanFileKey& key) {
    if (!holds(key)) {
        return false;
    }
    m_seen[key] = m_now;
    return true;
}

void CleanVerdictCache::keep(const CleanFileKey& key) {
    m_files[key] = m_now;
    m_seen[key] = m_now;
}

bool CleanVerdictCache::save() {
    if (m_seen.empty()) {
        return true;
    }
    const auto lock = platform::FolderLock::lock(m_folder);
    if (!lock) {
        return false;
    }
    VerdictCacheContent content{m_engineKey, read()};
    merge(content.files, m_seen);
    auto folder = m_folder.duplicate();
    if (!folder) {
        return false;
    }
    const std::string bytes = encodeVerdictCache(content);
    platform::AtomicFile out(std::move(*folder), kFileName);
    if (!out.isOpen() || !out.setExactPermissions(0600) || !out.write(bytes.data(), bytes.size()) ||
        !out.commit(platform::Durability::cached)) {
        return false;
    }
    m_seen.clear();
    return true;
}

} // namespace quarvel::scan
