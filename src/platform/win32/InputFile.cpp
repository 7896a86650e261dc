#include "platform/InputFile.h"

#include "platform/Drives.h"
#include "platform/win32/FolderPath.h"
#include "platform/win32/OwnerOnlyAccess.h"
#include "platform/win32/PathCalls.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <windows.h>

namespace quarvel::platform {
namespace {

std::string inFolder(const ConfinedFolder& folder, std::string_view name) {
    std::string path = folder.resolvedPath();
    if (!path.empty() && path.back() != '\\' && path.back() != '/') {
        path.push_back('\\');
    }
    return path.append(name);
}

} // namespace

InputFile::InputFile(std::string_view path) {
    const auto converted = toNativePath(path); // refuses a NUL, up to which the system would read
    if (!converted) {
        m_openError = converted.error();
        return;
    }
    if (converted->empty()) {
        m_openError = failure(ENOENT, "CreateFileW", path);
        return;
    }
    const std::string& native = *converted;
    // Others may go on reading, writing, renaming and deleting the file meanwhile.
    win32::Handle file(win32::createFile(native, GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    if (!file.valid()) {
        const DWORD error = ::GetLastError();
        const DWORD attributes = win32::getFileAttributes(native);
        const bool folder =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        m_openError = failure(folder ? EISDIR : win32::errnoOf(error), "CreateFileW", path);
        return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.get(), &info)) {
        m_openError = win32::systemFailure("GetFileInformationByHandle", path);
        return;
    }
    if (::GetFileType(file.get()) != FILE_TYPE_DISK ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        m_openError = failure((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EISDIR : EINVAL,
                              "GetFileType", path);
        return;
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        m_openError = failure(EMFILE, "_open_osfhandle", path);
        return;
    }
    file.release();
    m_fd.reset(fd);
    m_size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // The C runtime's reading of the attributes as permission bits.
    m_permissions = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
    m_modifiedNs = win32::nanosecondsOfTicks(win32::ticksOf(info.ftLastWriteTime));
    m_identity = {info.dwVolumeSerialNumber,
                  (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

void InputFile::expectSequentialReading() {
    m_sequential = true; // the system's cache reads ahead of a sequential reader by itself
}

Result<std::size_t> InputFile::read(void* data, std::size_t size) {
    if (!m_fd.valid()) {
        return failure(EBADF, "ReadFile");
    }
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(m_fd.get()));
    DWORD got = 0;
    const DWORD wanted = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(size);
    if (!::ReadFile(handle, data, wanted, &got, nullptr)) {
        return win32::systemFailure("ReadFile");
    }
    m_position += got;
    return static_cast<std::size_t>(got);
}

} // namespace quarvel::platform

namespace quarvel::platform {

std::string InputFile::accessList() const {
    if (!m_fd.valid()) {
        return {};
    }
    return win32::accessListOf(reinterpret_cast<HANDLE>(::_get_osfhandle(m_fd.get())));
}

// Opened by its path, and kept only when it is in the folder held, not in one put at its path
// since.
InputFile::InputFile(const ConfinedFolder& folder, std::string_view name)
    : InputFile(inFolder(folder, name)) {
    if (!m_fd.valid()) {
        return;
    }
    if (auto placed = win32::checkEntryOf(reinterpret_cast<HANDLE>(::_get_osfhandle(m_fd.get())), folder,
                                          inFolder(folder, name));
        !placed) {
        m_fd.reset();
        m_openError = std::move(placed).error();
    }
}

} // namespace quarvel::platform
