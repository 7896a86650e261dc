/*
 * Retries the open or listing that failed and yields the system's error number, which a second
 * function turns into words, so a path on an unmapped drive gives ENOENT and reads "no such file".
 */
#include "OpenReasons.h"

#include "platform/AsciiText.h"
#include "platform/Drives.h"
#include "platform/FileStatus.h"
#include "platform/FolderListing.h"
#include "platform/InputFile.h"

#include <cerrno>
#include <cstring>

namespace quarvel::cli {

std::string openFailureReason(int error) {
    switch (error) {
    case ENOENT:
        return "no such file";
    case ENOTDIR:
        return "a part of the path is not a folder";
    case EACCES:
    case EPERM:
        return "permission denied";
    case EISDIR:
        return "is a folder";
    case ENAMETOOLONG:
        return "path too long";
    case ELOOP:
        return "too many links";
    case EINVAL:
    case ENXIO:
        return "not a regular file";
    case EMFILE:
    case ENFILE:
        return "too many open files";
    default: {
        // Copied first, because strerror's own buffer must not be modified; the lowered first
        // letter matches the phrases above, so "Input/output error" becomes "input/output error".
        std::string text = std::strerror(error);
        if (!text.empty()) {
            text[0] = platform::asciiLower(text[0]); // a translated text's first byte may be half a character
        }
        return text;
    }
    }
}

int openErrorOf(const std::string& pathText) {
    const auto native = platform::toNativePath(pathText);
    if (!native) {
        return ENOENT; // a drive that is not mapped
    }
    // Folders branch off here, before the file open below; the listed entries are dropped, since
    // only the listing's error code matters.
    if (platform::isFolder(*native)) {
        std::vector<platform::FolderFile> entries;
        const auto listed = platform::listFolderFiles(*native, entries);
        return listed ? 0 : listed.error().code;
    }
    const platform::InputFile file(*native);
    return file.isOpen() ? 0 : file.openError().code;
}

} // namespace quarvel::cli
