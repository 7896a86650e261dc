/*
 * Makes and inspects test folders, drives, access lists and links through the Win32 API, with
 * detours where Wine behaves differently. The access functions compare or write SIDs against the
 * one processUser reads from the process token, and LocalFreer releases the blocks the security
 * calls hand out. Changing an owner or making a link works under Wine alone: the path is turned
 * into its Unix name, a Unix program is started, and the result is polled for. Those two answer
 * false where they cannot work, while the functions that write access lists throw.
 */
#include "support/SystemCalls.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

namespace quarvel::test {
namespace {

// Deleter for memory the system allocates for its caller, here security descriptors and SID
// strings, which has to go back through LocalFree and not delete.
struct LocalFreer {
    void operator()(void* memory) const noexcept { ::LocalFree(memory); }
};

// Wine's ntdll names its version; Windows' does not.
bool underWine() {
    const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The process token's user, as a SID of its own.
std::unique_ptr<unsigned char[]> processUserToken() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "OpenProcessToken");
    }
    // The first query has no buffer and is expected to fail; it is made for the size it writes,
    // which depends on the length of the user's SID.
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    auto buffer = std::make_unique<unsigned char[]>(size);
    const bool read = ::GetTokenInformation(token, TokenUser, buffer.get(), size, &size) != 0;
    ::CloseHandle(token);
    if (!read) {
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "GetTokenInformation");
    }
    return buffer;
}

// The SID that get returns points into the token buffer, so it is good only while this object
// lives. A caller that needs it past one expression keeps the ProcessUser in a variable.
struct ProcessUser {
    std::unique_ptr<unsigned char[]> token = processUserToken();
    PSID get() const { return reinterpret_cast<TOKEN_USER*>(token.get())->User.Sid; }
};

// Closes a handle the system may have left empty.
struct Owned {
    HANDLE handle;
    ~Owned() {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle);
        }
    }
};

ProcessUser processUser() {
    return ProcessUser{};
}

} // namespace

std::filesystem::path makeFreshFolder(const std::filesystem::path& parent) {
    thread_local std::mt19937_64 generator{std::random_device{}() ^ ::GetCurrentProcessId()};
    // CreateDirectoryA fails on a name already taken, so making the folder is also the check that
    // it is new, with no gap between the two. Only a taken name is worth another draw; an error
    // such as a missing parent would come back each time and ends the loop at once.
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
    // Bit 0 of the mask is A:, so D: is bit 3. Only fixed drives count, and n wraps around those
    // found: with D:, E: and P: present, n = 4 gives index 1, which is E:.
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
    // A drive's root cannot be removed itself, so it is emptied entry by entry. Everything on the
    // drive goes, which is why letters have to come from testDriveLetter and its mapped test
    // drives.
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
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileA open a folder, so the function works on
    // folders as well as files.
    const HANDLE handle = ::CreateFileA(file.string().c_str(), FILE_WRITE_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    // 100 ns ticks since 1601.
    const auto ticks =
        static_cast<std::uint64_t>(116444736000000000 + seconds * 10'000'000 + nanoseconds / 100);
    // FILETIME wants the tick count as two 32-bit halves. Nanoseconds below a full tick are
    // dropped: 1 second and 250 ns adds 10,000,002 ticks to the 1970 base.
    const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    const bool set = ::SetFileTime(handle, nullptr, &time, &time) != 0;
    ::CloseHandle(handle);
    return set;
}

std::uint32_t folderAttributesReported(const std::filesystem::path& folder, std::uint32_t recorded) {
    if (!underWine()) {
        return recorded | FILE_ATTRIBUTE_DIRECTORY;
    }
    // For a recorded 0x3 (read-only and hidden) Wine reports 0x12, where Windows reports 0x13. A
    // recorded 0x1 on a folder named ".x" also gives 0x12 under Wine, the hidden bit coming from
    // the name.
    std::uint32_t kept = recorded & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    if (kept == 0 && folder.filename().string().starts_with('.')) {
        kept = FILE_ATTRIBUTE_HIDDEN;
    }
    return kept | FILE_ATTRIBUTE_DIRECTORY;
}

bool folderAccessIsOwnersAlone(const std::filesystem::path& folder) {
    PSID owner = nullptr;
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoA(folder.string().c_str(), SE_FILE_OBJECT,
                                OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr,
                                &list, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    // owner and list point into the descriptor, so it has to stay allocated until the last entry
    // has been checked.
    const std::unique_ptr<void, LocalFreer> held(descriptor);
    const auto user = processUser();
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    // A null list is no list at all and grants everyone full access, so it fails here. It differs
    // from an empty list, which lets nobody in and fails at the end because the user has no entry.
    if (!::EqualSid(owner, user.get()) || list == nullptr ||
        !::GetSecurityDescriptorControl(descriptor, &control, &revision) ||
        ((control & SE_DACL_PROTECTED) == 0 && !underWine())) {
        return false;
    }
    bool userAllowed = false;
    for (DWORD index = 0; index < list->AceCount; ++index) {
        void* entry = nullptr;
        if (!::GetAce(list, index, &entry)) {
            return false;
        }
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        // Only plain allow entries are understood; a deny entry or another kind makes the answer
        // false rather than being skipped.
        if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) {
            return false;
        }
        if (::EqualSid(sid, user.get())) {
            userAllowed = true;
        } else if (!::IsWellKnownSid(sid, WinLocalSystemSid) &&
                   !::IsWellKnownSid(sid, WinBuiltinAdministratorsSid)) {
            return false;
        }
    }
    return userAllowed;
}

namespace {

// Wine names a Windows path's Unix file; nothing elsewhere.
std::optional<std::string> unixFileName(const std::filesystem::path& path) {
    using UnixName = char*(CDECL*)(const wchar_t*);
    const HMODULE kernel = ::GetModuleHandleA("kernel32.dll");
    const auto unixName = kernel == nullptr ? nullptr
                                            : reinterpret_cast<UnixName>(reinterpret_cast<void*>(
                                                  ::GetProcAddress(kernel, "wine_get_unix_file_name")));
    // A null function pointer means no Wine export to call, and the callers take the empty result
    // as "cannot be done here".
    if (!underWine() || unixName == nullptr) {
        return std::nullopt;
    }
    char* name = unixName(std::filesystem::absolute(path).wstring().c_str());
    if (name == nullptr) {
        return std::nullopt;
    }
    // The name is copied because the block belongs to the process heap and is freed before
    // returning.
    std::string text = name;
    ::HeapFree(::GetProcessHeap(), 0, name);
    return text;
}

// Starts a Unix program as Wine starts its own (its Z: drive is the Unix root). Wine hands back
// no handle to wait on for one: the caller looks for what it does.
bool startUnixProgram(std::string command) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process)) {
        return false;
    }
    // Closing the two handles does not stop the child, it only gives up this process's hold on it.
    const Owned thread(process.hThread);
    const Owned child(process.hProcess);
    return true;
}

} // namespace

bool makeFolderLink(const std::filesystem::path& target, const std::filesystem::path& link,
                    bool anotherOwner) {
    const auto from = unixFileName(target);
    const auto at = unixFileName(link.parent_path());
    if (!from || !at) {
        return false;
    }
    // Made under a passing name and moved into place once owned, so that it appears complete.
    const std::string place = *at + "/" + link.filename().string();
    // The command line turns each \" back into a plain quote, so the shell sees "$1" and "$2"
    // quoted. The paths arrive as arguments after the $0 word "sh" and are not parsed as script.
    // For a place of /t/link the link is made as /t/link.new, given its owner with chown -h (the
    // link, not its target), then renamed; -T keeps mv from moving it into an existing folder.
    const std::string script = std::string("ln -s -- \\\"$1\\\" \\\"$2.new\\\"") +
                               (anotherOwner ? " && chown -h 4242 \\\"$2.new\\\"" : "") +
                               " && mv -T \\\"$2.new\\\" \\\"$2\\\"";
    if (!startUnixProgram("Z:\\bin\\sh -c \"" + script + "\" sh \"" + *from + "\" \"" + place + "\"")) {
        return false;
    }
    // 3000 looks 10 ms apart wait about 30 seconds. A script that fails shows up only as a link
    // that never appears.
    for (int look = 0; look < 3000; ++look) {
        if (::GetFileAttributesA(link.string().c_str()) != INVALID_FILE_ATTRIBUTES) {
            return true;
        }
        ::Sleep(10);
    }
    return false;
}

bool giveToAnotherOwner(const std::filesystem::path& folder) {
    const auto name = unixFileName(folder);
    if (!name || !startUnixProgram("Z:\\usr\\bin\\chown 4242 \"" + *name + "\"")) {
        return false;
    }
    // Wine hands back no handle to wait on for a Unix program: the owner is read until it changes
    // (for up to half a minute; a chown that never lands is no other owner).
    for (int look = 0; look < 3000; ++look) {
        PSID owner = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (::GetNamedSecurityInfoA(folder.string().c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                                    &owner, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
            return false;
        }
        const std::unique_ptr<void, LocalFreer> held(descriptor);
        // Success means that the owner is not the running user, not that it is a particular
        // account. The folder should therefore start out as the user's own, or the first look
        // already answers true.
        if (!::EqualSid(owner, processUser().get())) {
            return true;
        }
        ::Sleep(10);
    }
    return false;
}

void makeFileOwnerOnly(const std::filesystem::path& file) {
    char* user = nullptr;
    if (!::ConvertSidToStringSidA(processUser().get(), &user)) {
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "ConvertSidToStringSidA");
    }
    const std::unique_ptr<char, LocalFreer> held(user);
    // D:P is a protected list, which the parent's inheritable entries cannot add to; the single
    // entry allows (A) full file access (FA) to the user's SID.
    const std::string form = std::string("D:P(A;;FA;;;") + user + ")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(form.c_str(), SDDL_REVISION_1, &descriptor,
                                                                nullptr)) {
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), "SDDL");
    }
    const std::unique_ptr<void, LocalFreer> heldDescriptor(descriptor);
    if (!::SetFileSecurityA(file.string().c_str(), DACL_SECURITY_INFORMATION, descriptor)) {
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "SetFileSecurityA");
    }
}

bool fileReadableByOthers(const std::filesystem::path& file) {
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoA(file.string().c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS) {
        throw std::runtime_error("GetNamedSecurityInfoA " + file.string());
    }
    const std::unique_ptr<void, LocalFreer> held(descriptor);
    if (list == nullptr) {
        return true; // no list lets everyone in
    }
    const auto user = processUser();
    // An entry that cannot be read counts as readable by others, the opposite default to
    // folderAccessIsOwnersAlone, so that in both a doubt reads as exposed. Entries that do not
    // allow are passed over, and an empty list gives false.
    for (DWORD index = 0; index < list->AceCount; ++index) {
        void* entry = nullptr;
        if (!::GetAce(list, index, &entry)) {
            return true;
        }
        const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        if (allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE && !::EqualSid(sid, user.get()) &&
            !::IsWellKnownSid(sid, WinLocalSystemSid) &&
            !::IsWellKnownSid(sid, WinBuiltinAdministratorsSid)) {
            return true;
        }
    }
    return false;
}

bool storeFileReadableByOthers(const std::filesystem::path& file) {
    return fileReadableByOthers(file); // traverse checking is bypassed by default
}

void openFolderToEveryone(const std::filesystem::path& folder) {
    char* user = nullptr;
    if (!::ConvertSidToStringSidA(processUser().get(), &user)) {
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "ConvertSidToStringSidA");
    }
    const std::unique_ptr<char, LocalFreer> held(user);
    // AI: the list takes what the parent hands down; WD: Everyone.
    const std::string form = std::string("D:AI(A;OICI;FA;;;") + user + ")(A;OICI;FA;;;WD)";
    // OICI makes both entries pass on to files and folders created inside, so those are open to
    // everyone too.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorA(form.c_str(), SDDL_REVISION_1, &descriptor,
                                                                nullptr)) {
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), "SDDL");
    }
    const std::unique_ptr<void, LocalFreer> heldDescriptor(descriptor);
    if (!::SetFileSecurityA(folder.string().c_str(), DACL_SECURITY_INFORMATION, descriptor)) {
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "SetFileSecurityA");
    }
}

// A null handler with FALSE clears the ignore-Ctrl-C setting that a process inherits from its
// parent. No handler is added, so a listener has to register its own before interruptProcess, or
// the default one ends the process.
void takeInterruptsAgain() {
    ::SetConsoleCtrlHandler(nullptr, FALSE);
}

bool interruptProcess() {
    // Group 0 sends the event to every process on this console, not to this one alone. Handlers
    // run on a thread of their own, so a true result does not mean that they have finished.
    return ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0;
}

} // namespace quarvel::test
