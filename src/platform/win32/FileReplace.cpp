#include "platform/win32/FileReplace.h"

#include "platform/win32/WindowsError.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>
#include <windows.h>

namespace quarvel::platform::win32 {
namespace {

// FileRenameInfoEx and its flags, by their values: the headers give them only to builds for
// Windows 10 alone, and older systems refuse the class (ERROR_INVALID_PARAMETER).
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD kReplaceIfExists = 0x1;
constexpr DWORD kPosixSemantics = 0x2;

// The target's name goes to the new file at once, and a program holding the old one open (with
// sharing for deletion) goes on reading it.
bool renameOverOpenFile(const std::wstring& from, const std::wstring& to) {
    const Handle file(::CreateFileW(from.c_str(), DELETE | SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) {
        return false;
    }
    const DWORD nameBytes = static_cast<DWORD>(to.size() * sizeof(wchar_t));
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    const DWORD flags = kReplaceIfExists | kPosixSemantics;
    std::memcpy(info, &flags, sizeof flags); // the Flags member over ReplaceIfExists
    info->RootDirectory = nullptr;
    info->FileNameLength = nameBytes;
    std::memcpy(info->FileName, to.data(), nameBytes);
    return ::SetFileInformationByHandle(file.get(), kFileRenameInfoEx, info,
                                        static_cast<DWORD>(buffer.size())) != 0;
}

bool heldOpen(DWORD code) {
    return code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION;
}

// Whether the target is held open by someone: it cannot be opened for deletion beside them, or it
// can, and only open handles kept the move from replacing it.
bool targetInUse(const std::wstring& to, DWORD code) {
    if (code == ERROR_SHARING_VIOLATION) {
        return true;
    }
    const Handle target(::CreateFileW(to.c_str(), DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!target.valid()) {
        return ::GetLastError() == ERROR_SHARING_VIOLATION;
    }
    FILE_BASIC_INFO basic{};
    return ::GetFileInformationByHandleEx(target.get(), FileBasicInfo, &basic, sizeof basic) &&
           (basic.FileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

} // namespace

Result<void> replaceFile(const std::wstring& from, const std::wstring& to, bool writeThrough,
                         std::string_view target) {
    const DWORD flags = MOVEFILE_REPLACE_EXISTING | (writeThrough ? MOVEFILE_WRITE_THROUGH : 0);
    if (::MoveFileExW(from.c_str(), to.c_str(), flags)) {
        return {};
    }
    DWORD code = ::GetLastError();
    if (!heldOpen(code)) {
        return failure(errnoOf(code), "MoveFileExW", target);
    }
    if (renameOverOpenFile(from, to)) {
        return {};
    }
    // A scanner or indexer that opened the file a moment ago closes it soon.
    for (int wait = 1; wait <= 128 && heldOpen(code); wait *= 2) {
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        if (::MoveFileExW(from.c_str(), to.c_str(), flags)) {
            return {};
        }
        code = ::GetLastError();
    }
    if (heldOpen(code) && targetInUse(to, code)) {
        return failure(EBUSY, "MoveFileExW", target);
    }
    return failure(errnoOf(code), "MoveFileExW", target);
}

} // namespace quarvel::platform::win32
