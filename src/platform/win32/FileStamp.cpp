#include "platform/FileStamp.h"

#include "platform/Drives.h"
#include "platform/win32/FolderPath.h"
#include "platform/win32/SystemPath.h"
#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <string>
#include <windows.h>

namespace quarvel::platform {
namespace {

// A native path, or an entry of a folder opened already by the path the system gave the folder.
Result<FileStamp> stampOf(const std::string& path) {
    // A link itself, not what it points to.
    const win32::Handle file(win32::openForQuery(path, false));
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    if (!file.valid() || !::GetFileInformationByHandle(file.get(), &info) ||
        !::GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof basic)) {
        return win32::systemFailure("GetFileInformationByHandle", path);
    }
    const bool regular =
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
        ::GetFileType(file.get()) == FILE_TYPE_DISK;
    return FileStamp{
        {info.dwVolumeSerialNumber,
         (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow},
        regular,
        static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow),
        win32::nanosecondsOfTicks(win32::ticksOf(info.ftLastWriteTime)),
        win32::nanosecondsOfTicks(basic.ChangeTime.QuadPart)};
}

} // namespace

Result<FileStamp> fileStamp(std::string_view path) {
    auto native = win32::systemPath(path);
    if (!native) {
        return std::move(native).error();
    }
    return stampOf(*native);
}

Result<FileStamp> fileStamp(const ConfinedFolder& folder, std::string_view name) {
    if (!win32::isEntryName(name)) {
        return failure(ENOENT, "CreateFileW", name);
    }
    return stampOf(win32::inFolder(folder, name));
}

} // namespace quarvel::platform
