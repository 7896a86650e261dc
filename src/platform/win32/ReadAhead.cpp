// Read-ahead through the memory manager: the file's view is mapped and its pages asked for
// (PrefetchVirtualMemory), which reads them into the system's cache in the background.
#include "platform/ReadAhead.h"

#include "platform/win32/PathCalls.h"
#include "platform/win32/WindowsError.h"

#include <algorithm>
#include <cerrno>
#include <windows.h>

namespace quarvel::platform {
namespace {

// WIN32_MEMORY_RANGE_ENTRY, which the headers declare only for Windows 8 and later.
struct MemoryRange {
    void* address;
    SIZE_T bytes;
};
using Prefetch = BOOL(WINAPI*)(HANDLE, ULONG_PTR, MemoryRange*, ULONG);

// Windows 8 and later have it; elsewhere nothing can be asked.
Prefetch prefetchCall() {
    static const auto call = reinterpret_cast<Prefetch>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "PrefetchVirtualMemory")));
    return call;
}

} // namespace

Result<std::int64_t> readAhead(const std::string& nativePath, std::uint64_t maxBytes) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!win32::getFileAttributesEx(nativePath, data)) {
        return win32::systemFailure("GetFileAttributesExW", nativePath);
    }
    if ((data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
        return failure(EINVAL, "CreateFileW", nativePath);
    }
    const std::uint64_t size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    const std::uint64_t bytes = std::min(size, maxBytes);
    if (bytes == 0) {
        return std::int64_t{0};
    }
    const Prefetch prefetch = prefetchCall();
    if (prefetch == nullptr) {
        return failure(ENOSYS, "PrefetchVirtualMemory", nativePath);
    }
    const win32::Handle file(win32::createFile(nativePath, GENERIC_READ,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    if (!file.valid()) {
        return win32::systemFailure("CreateFileW", nativePath);
    }
    const win32::Handle mapping(::CreateFileMappingA(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping.valid()) {
        return win32::systemFailure("CreateFileMappingA", nativePath);
    }
    void* view = ::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, static_cast<SIZE_T>(bytes));
    if (view == nullptr) {
        return win32::systemFailure("MapViewOfFile", nativePath);
    }
    MemoryRange range{view, static_cast<SIZE_T>(bytes)};
    Result<std::int64_t> asked = static_cast<std::int64_t>(bytes);
    if (prefetch(::GetCurrentProcess(), 1, &range, 0) == 0) {
        asked = win32::systemFailure("PrefetchVirtualMemory", nativePath);
    }
    ::UnmapViewOfFile(view); // the pages stay in the cache
    return asked;
}

Result<std::uint64_t> threadBlocksRead() {
    return failure(ENOSYS, "threadBlocksRead"); // the system counts reads per process, not per thread
}

} // namespace quarvel::platform
