#include "support/SystemCalls.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <windows.h>

namespace quarvel::test {

std::filesystem::path makeFreshFolder(const std::filesystem::path& parent) {
    thread_local std::mt19937_64 generator{std::random_device{}() ^ ::GetCurrentProcessId()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "quarvel-test.%08llx",
                      static_cast<unsigned long long>(generator() & 0xFFFFFFFFu));
        const std::filesystem::path folder = parent / name;
        if (::CreateDirectoryA(folder.string().c_str(), nullptr)) {
            return folder;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS) {
            break;
        }
    }
    throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), "CreateDirectoryA");
}

void setEnvironmentVariable(const std::string& name, const std::optional<std::string>& value) {
    // The C runtime's copy and the process's block both: getenv reads the first, the system the second.
    ::_putenv_s(name.c_str(), value ? value->c_str() : "");
    ::SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
}

char testDriveLetter(int n) {
    std::string letters;
    const DWORD drives = ::GetLogicalDrives();
    for (char letter = 'D'; letter <= 'P'; ++letter) {
        const char root[] = {letter, ':', '\\', '\0'};
        if ((drives & (DWORD{1} << (letter - 'A'))) != 0 && ::GetDriveTypeA(root) == DRIVE_FIXED) {
            letters.push_back(letter);
        }
    }
    if (letters.empty()) {
        throw std::runtime_error("no drive from D: to P: to test with: scripts/test-windows.sh maps them");
    }
    return letters[static_cast<std::size_t>(n) % letters.size()];
}

std::filesystem::path freshDriveFolder(char letter, const std::filesystem::path&) {
    const std::filesystem::path root = std::string{letter, ':', '\\'};
    // An empty root has no entry at all, not even ".", and the runtime's listing then reports an
    // error: a root that cannot be listed has nothing to remove.
    std::error_code empty;
    for (std::filesystem::directory_iterator it(root, empty), end; !empty && it != end; it.increment(empty)) {
        // A read-only file an earlier test left cannot be removed until it is writable again.
        if (it->is_directory()) {
            for (const auto& inside : std::filesystem::recursive_directory_iterator(it->path())) {
                ::SetFileAttributesA(inside.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
            }
        }
        ::SetFileAttributesA(it->path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
        std::filesystem::remove_all(it->path());
    }
    return root;
}

bool setModificationTime(const std::filesystem::path& file, std::int64_t seconds, long nanoseconds) {
    const HANDLE handle = ::CreateFileA(file.string().c_str(), FILE_WRITE_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    // 100 ns ticks since 1601.
    const auto ticks =
        static_cast<std::uint64_t>(116444736000000000 + seconds * 10'000'000 + nanoseconds / 100);
    const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    const bool set = ::SetFileTime(handle, nullptr, &time, &time) != 0;
    ::CloseHandle(handle);
    return set;
}

std::uint32_t folderAttributesReported(const std::filesystem::path& folder, std::uint32_t recorded) {
    // Wine's ntdll names its version; Windows' does not.
    const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    if (ntdll == nullptr || ::GetProcAddress(ntdll, "wine_get_version") == nullptr) {
        return recorded | FILE_ATTRIBUTE_DIRECTORY;
    }
    std::uint32_t kept = recorded & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    if (kept == 0 && folder.filename().string().starts_with('.')) {
        kept = FILE_ATTRIBUTE_HIDDEN;
    }
    return kept | FILE_ATTRIBUTE_DIRECTORY;
}

std::filesystem::perms ownerOnlyFolderPermissions() {
    return std::filesystem::perms::all;
}

void takeInterruptsAgain() {
    ::SetConsoleCtrlHandler(nullptr, FALSE);
}

bool interruptProcess() {
    return ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0;
}

} // namespace quarvel::test
