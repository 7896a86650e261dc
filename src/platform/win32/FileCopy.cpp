// CopyFileW copies content, attributes and times; the copy is made beside the target under a
// temporary name and moved over it, so the target is the old file or the whole copy.
#include "platform/FileCopy.h"

#include "platform/AtomicFile.h"
#include "platform/Drives.h"
#include "platform/FileIdentity.h"
#include "platform/Guid.h"
#include "platform/win32/PathCalls.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <windows.h>

namespace quarvel::platform {
namespace {

std::string temporaryBeside(const std::string& target) {
    const auto cut = target.find_last_of("\\/");
    const std::string folder = cut == std::string::npos ? std::string() : target.substr(0, cut + 1);
    const auto guid = newGuid().value_or(Guid{});
    char text[40];
    std::snprintf(text, sizeof text, "%08lx%04x%04x%02x%02x%02x%02x", static_cast<unsigned long>(guid.data1),
                  guid.data2, guid.data3, guid.data4[0], guid.data4[1], guid.data4[6], guid.data4[7]);
    return folder + std::string(kTemporaryNamePrefix) + text;
}

} // namespace

Result<void> copyFile(std::string_view source, std::string_view target) {
    const auto native = win32::systemPath(source);
    if (!native) {
        return native.error(); // EINVAL for a text holding NUL, ENOENT for one naming no file
    }
    const auto nativeTarget = win32::systemPath(target);
    if (!nativeTarget) {
        return nativeTarget.error();
    }
    const std::string& from = *native;
    const std::string& to = *nativeTarget;
    const DWORD sourceAttributes = win32::getFileAttributes(from);
    if (sourceAttributes == INVALID_FILE_ATTRIBUTES) {
        return win32::systemFailure("GetFileAttributesW", from);
    }
    if ((sourceAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return failure(EACCES, "GetFileAttributesW", from);
    }
    const DWORD targetAttributes = win32::getFileAttributes(to);
    if (targetAttributes != INVALID_FILE_ATTRIBUTES) {
        if ((targetAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return failure(EACCES, "GetFileAttributesW", to);
        }
        const auto source = fileIdentity(NativePath(from));
        const auto existing = fileIdentity(NativePath(to));
        if (source.has_value() == existing.has_value() && (!source || *source == *existing)) {
            return failure(EINVAL, "GetFileInformationByHandle", to); // one file under two names
        }
    }
    const std::string temporary = temporaryBeside(to);
    if (!win32::copyFile(from, temporary, TRUE)) {
        return win32::systemFailure("CopyFileW", from);
    }
    // A read-only copy cannot be moved over; it gets its attribute back once in place. The
    // source's attributes, not the copy's: under Wine the temporary name's leading dot reads as
    // hidden, and setting what was read would record that.
    const bool readOnly = (sourceAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    if (readOnly) {
        win32::setFileAttributes(temporary, sourceAttributes & ~FILE_ATTRIBUTE_READONLY);
    }
    if (!win32::moveFileEx(temporary, to, MOVEFILE_REPLACE_EXISTING)) {
        Error error = win32::systemFailure("MoveFileExW", to);
        win32::deleteFile(temporary);
        return error;
    }
    if (readOnly) {
        win32::setFileAttributes(to, sourceAttributes);
    }
    return {};
}

} // namespace quarvel::platform
