/*
 * Builds the text of store paths and tests path texts against the store's names, working on
 * strings alone and never touching the disk. The path builders all go through the two-argument
 * storeFolder, so the drive and separator form is set in one place. The tests differ in
 * strictness: isInsideStore matches whole folder names, mentionsStore a bare substring.
 */
#include "util/StoreNames.h"

#include "platform/Drives.h"
#include "util/Md5Text.h"
#include "util/PathHelpers.h"

#include <algorithm>

namespace quarvel::util {

std::string storeFolder(std::string_view drive) {
    return storeFolder(drive, kStoreFolderName);
}

std::string storeFolder(std::string_view drive, std::string_view folderName) {
    std::string folder(drive);
    return folder.append(":\\").append(folderName);
}

std::string userStoreName(std::string_view userId) {
    return std::string(kStoreFolderName).append("-").append(userId);
}

std::string indexFileName(std::string_view drive) {
    return storeFolder(drive).append("\\").append(kIndexFileName);
}

// The path is hashed as given, so callers must keep to one spelling to reach the same copy.
std::string storedFileName(const std::string& path) {
    return storeFolder(driveLetter(path)).append("\\").append(md5Text(path)).append(kStoredFileExtension);
}

bool isInsideStore(std::string_view resolvedNative) {
    const auto afterLast =
        std::find_if(resolvedNative.rbegin(), resolvedNative.rend(), platform::isNativeSeparator).base();
    if (afterLast == resolvedNative.begin()) {
        return false;
    }
    const std::string_view name = kStoreFolderName;
    // The last component is cut off but its separator stays, so the store folder's own path,
    // /srv/c/.KVXISOLateDrive, leaves /srv/c/ and gives false.
    for (std::string_view folders = resolvedNative.substr(0, afterLast - resolvedNative.begin());;) {
        const auto at = folders.find(name);
        if (at == std::string_view::npos) {
            return false;
        }
        // The name alone, or a user's own store: the name, "-" and the user's id.
        const auto end = at + name.size();
        if (at > 0 && platform::isNativeSeparator(folders[at - 1]) && end < folders.size() &&
            (platform::isNativeSeparator(folders[end]) || folders[end] == '-')) {
            return true;
        }
        // A rejected match, as in notes.KVXISOLateDrive.old, must not end the search: a real store
        // may lie deeper.
        folders.remove_prefix(at + 1);
    }
}

bool mentionsStore(std::string_view pathText) {
    return pathText.find(kStoreFolderName) != std::string_view::npos;
}

namespace {

// The first suffix in the text ends it.
bool endsAtFirst(std::string_view pathText, std::string_view suffix) {
    const auto at = pathText.find(suffix);
    return at != std::string_view::npos && at + suffix.size() == pathText.size();
}

} // namespace

// Takes a bare name, since a dot in a folder would cut it short; without a dot the whole name is
// kept.
std::string accessListName(std::string_view storedName) {
    return std::string(storedName.substr(0, storedName.find('.'))).append(kAccessListExtension);
}

bool isIndexFile(std::string_view pathText) {
    return endsAtFirst(pathText, kDescExtension);
}

bool isAccessListFile(std::string_view pathText) {
    return endsAtFirst(pathText, kAccessListExtension);
}

} // namespace quarvel::util
