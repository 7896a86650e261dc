// The cache of clean verdicts as it is loaded: any bytes in the cache file. What the codec
// accepts, it writes back to bytes that read to the same content; the cache opened over the file
// holds exactly the files of an accepted content for its engine, and nothing otherwise.
#include "FuzzSupport.h"
#include "scan/CleanVerdictCache.h"
#include "scan/VerdictCacheCodec.h"

#include <fstream>
#include <string>

using quarvel::fuzz::require;
using quarvel::scan::CleanVerdictCache;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = quarvel::fuzz::bytesOf(data, size);
    const auto content = quarvel::scan::decodeVerdictCache(bytes);
    if (content) {
        const auto again = quarvel::scan::decodeVerdictCache(quarvel::scan::encodeVerdictCache(*content));
        require(again && again->engineKey == content->engineKey && again->files == content->files,
                "an accepted cache file is not written back to the same content");
    }

    const auto folder = quarvel::fuzz::scratchFolder() / "cache";
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    std::ofstream(folder / std::string(CleanVerdictCache::kFileName), std::ios::binary | std::ios::trunc)
        << bytes;
    const std::string key = content && !content->engineKey.empty() ? content->engineKey : "engine";
    const auto cache = CleanVerdictCache::openIn(folder.string(), key);
    require(cache.has_value(), "a cache folder of the user's own is refused");
    if (content && !content->engineKey.empty()) {
        for (const auto& [file, seen] : content->files) {
            require(cache->holds(file), "a file of an accepted cache file is not held");
        }
    } else {
        require(!cache->holds({}), "a refused cache file holds a file");
    }
    return 0;
}
