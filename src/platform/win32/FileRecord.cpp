// Records live in an alternate data stream of the file, written under the new file's temporary
// name before it is moved into place. A file system without named streams (FAT, exFAT, and Wine's
// drives, where a stream's name would make a file of its own) keeps none: its volume says so.
#include "platform/FileRecord.h"

#include "platform/AtomicFile.h"
#include "platform/LastError.h"
#include "platform/win32/FolderPath.h"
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
bool isPlainFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return win32::failWithSystemError(false);
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return fail(ELOOP);
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || fail(EISDIR);
}

} // namespace

bool AtomicFile::keepRecord(std::string_view record) {
    if (!m_fd.valid() || m_temporary.empty()) {
        return fail();
    }
    if (!keepsStreams(m_fd.get())) {
        return platform::fail(ENOTSUP);
    }
    const std::string stream = win32::inFolder(*m_folder, m_temporary) + kRecordStream;
    win32::Handle file(::CreateFileA(stream.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD code = ::GetLastError();
        return noStreams(code) ? platform::fail(ENOTSUP) : win32::failWithSystemError(false);
    }
    DWORD written = 0;
    if (record.size() > MAXDWORD ||
        !::WriteFile(file.get(), record.data(), static_cast<DWORD>(record.size()), &written, nullptr) ||
        written != record.size()) {
        win32::setLastSystemError();
        const int error = lastError();
        file = win32::Handle();
        ::DeleteFileA(stream.c_str()); // no half record
        return platform::fail(error != 0 ? error : EIO);
    }
    return true;
}

std::optional<std::string> fileRecord(const ConfinedFolder& folder, std::string_view name) {
    if (!win32::isEntryName(name)) {
        return fail(EINVAL, std::optional<std::string>());
    }
    const std::string path = win32::inFolder(folder, name);
    if (!isPlainFile(path)) {
        return std::nullopt;
    }
    if (!keepsStreams(folder.descriptor())) {
        return fail(ENOTSUP, std::optional<std::string>());
    }
    const std::string stream = path + kRecordStream;
    win32::Handle file(::CreateFileA(stream.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) {
            return fail(ENODATA, std::optional<std::string>());
        }
        return noStreams(code) ? fail(ENOTSUP, std::optional<std::string>())
                               : win32::failWithSystemError(std::optional<std::string>());
    }
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) {
        return win32::failWithSystemError(std::optional<std::string>());
    }
    if (size.QuadPart > (1 << 20)) {
        return fail(E2BIG, std::optional<std::string>()); // no record of ours is this large
    }
    std::string record(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!record.empty() &&
        !::ReadFile(file.get(), record.data(), static_cast<DWORD>(record.size()), &read, nullptr)) {
        return win32::failWithSystemError(std::optional<std::string>());
    }
    record.resize(read);
    return record;
}

bool removeFileRecord(const ConfinedFolder& folder, std::string_view name) {
    if (!win32::isEntryName(name)) {
        return fail(EINVAL);
    }
    const std::string path = win32::inFolder(folder, name);
    if (!isPlainFile(path)) {
        return false;
    }
    if (!keepsStreams(folder.descriptor())) {
        return true; // nothing kept, nothing to remove
    }
    const std::string stream = path + kRecordStream;
    if (::DeleteFileA(stream.c_str())) {
        return true;
    }
    const DWORD code = ::GetLastError();
    return code == ERROR_FILE_NOT_FOUND || noStreams(code) || win32::failWithSystemError(false);
}

} // namespace quarvel::platform
