/*
 * Builds the text that clean verdicts are kept under, so that a change in the engine or its
 * databases gives a different text. The database folder is reduced to one digest of its files'
 * names and stamps, and that digest goes into the key as plain text beside what the engine itself
 * answers. Nothing is kept between calls: the same folder state, engine and options give the same
 * key again.
 */
#include "scan/EngineKey.h"

#include "platform/AsciiText.h"
#include "platform/FileStamp.h"
#include "platform/FolderListing.h"
#include "scan/ScanOptions.h"
#include "util/Md5Text.h"

#include <algorithm>
#include <clamav.h>
#include <vector>

namespace quarvel::scan {
namespace {

// The engine's numbers that change what a scan finds.
constexpr cl_engine_field kFields[] = {
    CL_ENGINE_MAX_SCANSIZE,
    CL_ENGINE_MAX_FILESIZE,
    CL_ENGINE_MAX_RECURSION,
    CL_ENGINE_MAX_FILES,
    CL_ENGINE_MIN_CC_COUNT,
    CL_ENGINE_MIN_SSN_COUNT,
    CL_ENGINE_DB_OPTIONS,
    CL_ENGINE_DB_VERSION,
    CL_ENGINE_DB_TIME,
    CL_ENGINE_AC_ONLY,
    CL_ENGINE_AC_MINDEPTH,
    CL_ENGINE_AC_MAXDEPTH,
    CL_ENGINE_BYTECODE_SECURITY,
    CL_ENGINE_BYTECODE_TIMEOUT,
    CL_ENGINE_BYTECODE_MODE,
    CL_ENGINE_MAX_EMBEDDEDPE,
    CL_ENGINE_MAX_HTMLNORMALIZE,
    CL_ENGINE_MAX_HTMLNOTAGS,
    CL_ENGINE_MAX_SCRIPTNORMALIZE,
    CL_ENGINE_MAX_ZIPTYPERCG,
    CL_ENGINE_MAX_PARTITIONS,
    CL_ENGINE_MAX_ICONSPE,
    CL_ENGINE_MAX_RECHWP3,
    CL_ENGINE_MAX_SCANTIME,
    CL_ENGINE_PCRE_MATCH_LIMIT,
    CL_ENGINE_PCRE_RECMATCH_LIMIT,
    CL_ENGINE_PCRE_MAX_FILESIZE,
};

// The digest bytes are read only after finalize has closed the sum; the result is their hex text,
// so it can stand inside a key made of lines.
std::string digestText(const std::string& text) {
    util::Md5Context context;
    context.update(text);
    context.finalize();
    return platform::hexText(
        std::string_view(reinterpret_cast<const char*>(context.digest.data()), context.digest.size()));
}

} // namespace

std::optional<std::string> databaseFingerprint(const std::string& folder) {
    std::vector<platform::FolderFile> files;
    if (!platform::listFolderFiles(folder, files)) {
        return std::nullopt;
    }
    // The digest covers the text in order, so the files are sorted by name first; otherwise the
    // same folder listed in another order would give another fingerprint.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    std::string text;
    for (const platform::FolderFile& file : files) {
        const auto stamp = platform::fileStamp(folder + "/" + file.name);
        // One file that cannot be stamped, such as one removed since the listing, voids the whole
        // fingerprint; a digest that left it out would pass for that of a folder without it.
        if (!stamp) {
            return std::nullopt;
        }
        // A file name cannot hold a zero byte, so the zero shows where the name ends and the size
        // begins: "a1" of 2 bytes and "a" of 12 bytes stay different.
        text += file.name + '\0' + std::to_string(stamp->size) + ' ' +
                std::to_string(stamp->identity.device) + ' ' + std::to_string(stamp->identity.file) + ' ' +
                std::to_string(stamp->modifiedNs) + ' ' + std::to_string(stamp->changedNs) + '\n';
    }
    // A folder that lists no files still gets a fingerprint, the digest of the empty text.
    return digestText(text);
}

std::string engineKeyOf(const cl_engine* engine, unsigned signatures, const std::string& fingerprint) {
    std::string key = "engine " + std::string(cl_retver()) + "\nsignatures " + std::to_string(signatures) +
                      "\ndatabases " + fingerprint + "\noptions " + std::to_string(kScanOptions.general) +
                      ' ' + std::to_string(kScanOptions.parse) + ' ' +
                      std::to_string(kScanOptions.heuristic) + ' ' + std::to_string(kScanOptions.mail) + ' ' +
                      std::to_string(kScanOptions.dev) + ' ' + std::to_string(kLoadOptions) + "\nnumbers";
    for (const cl_engine_field field : kFields) {
        int status = CL_SUCCESS;
        const long long value = cl_engine_get_num(engine, field, &status);
        // A number the library does not give adds "-" and keeps its place: 5, a refusal and 7
        // become " 5 - 7", not " 5 7".
        key += ' ' + (status == CL_SUCCESS ? std::to_string(value) : std::string("-"));
    }
    // The answer may be null, which a std::string must not be built from; null and an empty list
    // give the same key.
    const char* categories = cl_engine_get_str(engine, CL_ENGINE_PUA_CATEGORIES, nullptr);
    key += "\npua " + std::string(categories != nullptr ? categories : "");
    return key;
}

} // namespace quarvel::scan
