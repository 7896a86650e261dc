/*
 * Puts plain return values and exceptions over the platform layer's results. pathExists and
 * isDirectory share kindOrRaise, where a missing path is an ordinary answer and only a failed
 * query raises; createDirectories raises too. The other calls that can fail fold the failure into
 * false, 0 or nothing.
 */
#include "util/FileHelpers.h"

#include "platform/FileRemoval.h"
#include "platform/FileStatus.h"
#include "platform/FileTimes.h"
#include "platform/FolderCreation.h"
#include "platform/FolderListing.h"
#include "util/FileSystemError.h"

namespace quarvel::util {
namespace {

// What stands at the path; a status query that fails for another reason than the path not
// being found raises.
platform::PathKind kindOrRaise(const std::string& path) {
    const auto kind = platform::pathKind(path);
    if (!kind) {
        raiseFileSystemError("status", path, kind.error().code);
    }
    return *kind;
}

} // namespace

bool fileExists(const std::string& path) {
    // A failed query gives false here, just as a missing path does, so false does not prove
    // absence.
    const auto kind = platform::pathKind(path);
    return kind && *kind != platform::PathKind::missing;
}

bool pathExists(const std::string& path) {
    return kindOrRaise(path) != platform::PathKind::missing;
}

bool isDirectory(const std::string& path) {
    return kindOrRaise(path) == platform::PathKind::folder;
}

bool isRegularFile(const platform::FolderFile& entry) {
    return entry.regular;
}

void createDirectories(const std::string& path) {
    if (const auto made = platform::createFolders(path); !made) {
        raiseFileSystemError("create_directories", path, made.error().code);
    }
}

void removePath(const std::string& path) {
    static_cast<void>(platform::removeTree(path)); // failures are dropped
}

std::int64_t fileSize(const std::string& path) {
    // An empty file gives 0 as well, so 0 alone does not show a failure.
    return platform::fileSize(path).value_or(0);
}

// A time 19,999,999 ticks after the 1970 epoch is 1 whole second and gives 1000.
std::int64_t fileTimeToMilliseconds(std::int64_t fileTime) {
    // Seconds in 64 bits: 32 would wrap after 2038-01-19.
    const std::int64_t seconds = (fileTime - platform::kFileTimeUnixEpoch) / 10'000'000;
    return seconds * 1000;
}

std::int64_t fileCreationTime(const std::string& path) {
    const auto fileTime = platform::fileCreationFileTime(path);
    return fileTime ? fileTimeToMilliseconds(*fileTime) : 0;
}

} // namespace quarvel::util
