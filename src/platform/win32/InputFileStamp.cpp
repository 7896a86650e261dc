#include "platform/InputFileStamp.h"

#include "platform/win32/PathCalls.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <io.h>
#include <windows.h>

namespace quarvel::platform {

namespace {

Result<FileStamp> stampOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandle(handle, &info) ||
        !::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
        return win32::systemFailure("GetFileInformationByHandle");
    }
    return FileStamp{
        {info.dwVolumeSerialNumber,
         (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow},
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0,
        static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow),
        win32::nanosecondsOfTicks(win32::ticksOf(info.ftLastWriteTime)),
        win32::nanosecondsOfTicks(basic.ChangeTime.QuadPart)};
}

} // namespace

Result<FileStamp> fileStamp(const InputFile& file) {
    if (!file.isOpen()) {
        return failure(EBADF, "GetFileInformationByHandle");
    }
    return stampOf(reinterpret_cast<HANDLE>(::_get_osfhandle(file.descriptor())));
}

Result<FileStamp> followedFileStamp(const std::string& nativePath) {
    // Attributes only, links followed; folders open with backup semantics.
    const HANDLE handle = win32::createFile(nativePath, FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    if (handle == INVALID_HANDLE_VALUE) {
        return win32::systemFailure("CreateFileW", nativePath);
    }
    auto stamp = stampOf(handle);
    ::CloseHandle(handle);
    return stamp;
}

} // namespace quarvel::platform
