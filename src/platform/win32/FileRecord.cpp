// Records live in an alternate data stream of the file, written under the new file's temporary
// name before it is moved into place. A file system without named streams (FAT, exFAT, and Wine's
// drives, where a stream's name would make a file of its own) keeps none: its volume says so.
#include "platform/FileRecord.h"

#include "platform/AtomicFile.h"
#include "platform/win32/FolderPath.h"
#include "platform/win32/PathCalls.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <io.h>
#include <windows.h>

namespace quarvel::platform {
namespace {

constexpr const char* kRecordStream = ":quarvel.record";
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The answers of a file system that has no streams to a stream's name.
bool noStreams(DWORD code) {
    return code == ERROR_INVALID_NAME || code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_PARAMETER ||
           code == ERROR_INVALID_FUNCTION || code == ERROR_BAD_PATHNAME || code == ERROR_DIRECTORY;
}

// Whether the volume of an open file or folder keeps named streams.
bool keepsStreams(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    DWORD flags = 0;
    return handle != INVALID_HANDLE_VALUE &&
           ::GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
           (flags & FILE_NAMED_STREAMS) != 0;
}

// The file itself, as an entry of the folder: a link is not read through (ELOOP).
Result<void> checkPlainFile(const std::string& path) {
    const DWORD attributes = win32::getFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return win32::systemFailure("GetFileAttributesW", path);
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return failure(ELOOP, "GetFileAttributesW", path);
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return failure(EISDIR, "GetFileAttributesW", path);
    }
    return {};
}

} // namespace

Result<void> AtomicFile::keepRecord(std::string_view record) {
    if (!m_fd.valid()) {
        return fail(notOpen());
    }
    if (m_temporary.empty()) {
        return fail(failure(EBADF, "CreateFileW", m_name));
    }
    if (!keepsStreams(m_fd.get())) {
        return failure(ENOTSUP, "GetVolumeInformationByHandleW", m_name);
    }
    const std::string stream = win32::inFolder(*m_folder, m_temporary) + kRecordStream;
    win32::Handle file(
        win32::createFile(stream, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL));
    if (!file.valid()) {
        const DWORD code = ::GetLastError();
        return failure(noStreams(code) ? ENOTSUP : win32::errnoOf(code), "CreateFileW", stream);
    }
    DWORD written = 0;
    if (record.size() > MAXDWORD ||
        !::WriteFile(file.get(), record.data(), static_cast<DWORD>(record.size()), &written, nullptr) ||
        written != record.size()) {
        Error error = win32::systemFailure("WriteFile", stream);
        file = win32::Handle();
        win32::deleteFile(stream); // no half record
        if (error.code == 0) {
            error.code = EIO;
        }
        return error;
    }
    return {};
}

Result<std::string> fileRecord(const ConfinedFolder& folder, std::string_view name) {
    if (!win32::isEntryName(name)) {
        return failure(EINVAL, "CreateFileW", name);
    }
    const std::string path = win32::inFolder(folder, name);
    if (auto plain = checkPlainFile(path); !plain) {
        return std::move(plain).error();
    }
    if (!keepsStreams(folder.descriptor())) {
        return failure(ENOTSUP, "GetVolumeInformationByHandleW", path);
    }
    const std::string stream = path + kRecordStream;
    win32::Handle file(
        win32::createFile(stream, GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    if (!file.valid()) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) {
            return failure(ENODATA, "CreateFileW", stream);
        }
        return noStreams(code) ? failure(ENOTSUP, "CreateFileW", stream)
                               : win32::systemFailure("CreateFileW", stream);
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) {
        return win32::systemFailure("GetFileSizeEx", stream);
    }
    if (size.QuadPart > (1 << 20)) {
        return failure(E2BIG, "GetFileSizeEx", stream); // no record of ours is this large
    }
    std::string record(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!record.empty() &&
        !::ReadFile(file.get(), record.data(), static_cast<DWORD>(record.size()), &read, nullptr)) {
        return win32::systemFailure("ReadFile", stream);
    }
    record.resize(read);
    return record;
}

Result<void> removeFileRecord(const ConfinedFolder& folder, std::string_view name) {
    if (!win32::isEntryName(name)) {
        return failure(EINVAL, "DeleteFileW", name);
    }
    const std::string path = win32::inFolder(folder, name);
    if (auto plain = checkPlainFile(path); !plain) {
        return plain;
    }
    if (!keepsStreams(folder.descriptor())) {
        return {}; // nothing kept, nothing to remove
    }
    const std::string stream = path + kRecordStream;
    if (win32::deleteFile(stream)) {
        return {};
    }
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || noStreams(code)) {
        return {};
    }
    return win32::systemFailure("DeleteFileW", stream);
}

} // namespace quarvel::platform
