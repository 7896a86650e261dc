// The cache file of clean verdicts, byte for byte: what a scan may skip on a later run.
//
//   "QVCLEAN1"                       8 bytes
//   key length, key                  u32, that many bytes: the engine the verdicts hold for
//   entry count                      u64
//   entries                          count x 6 u64: device, file, size, modification and change
//                                    time (ns), when last seen (s since 1970)
//   checksum                         u64, FNV-1a of every byte before it
//
// Numbers are little-endian. A file that is cut short, too long, or whose checksum does not
// match reads as nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quarvel::scan {

// What makes a file's content the one that was found clean: the file itself, its size and both
// times. The change time cannot be set by a user, so no rewrite keeps all five.
struct CleanFileKey {
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    friend bool operator==(const CleanFileKey&, const CleanFileKey&) = default;
};

struct CleanFileKeyHash {
    std::size_t operator()(const CleanFileKey& key) const noexcept;
};

// Each clean file with the time it was last seen, in seconds since 1970.
using CleanFiles = std::unordered_map<CleanFileKey, std::int64_t, CleanFileKeyHash>;

struct VerdictCacheContent {
    std::string engineKey;
    CleanFiles files;
};

// The most entries one file holds, and the longest engine key it takes.
inline constexpr std::size_t kMaxCachedFiles = std::size_t{1} << 18;
inline constexpr std::size_t kMaxEngineKeyLength = 1 << 16;
// The largest cache file there can be.
inline constexpr std::size_t kMaxCacheFileSize = 8 + 4 + kMaxEngineKeyLength + 8 + kMaxCachedFiles * 48 + 8;

// The file's bytes; at most kMaxCachedFiles entries, the most recently seen kept (the caller
// bounds the key).
std::string encodeVerdictCache(const VerdictCacheContent& content);
// Nothing for bytes that are not a whole, intact cache file.
std::optional<VerdictCacheContent> decodeVerdictCache(std::string_view bytes);

} // namespace quarvel::scan
