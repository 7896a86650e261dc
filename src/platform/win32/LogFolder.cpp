/*
 * Settles where a program's log may go: beside the program, or in a folder under LOCALAPPDATA. The
 * program's folder is first compared as text with the Windows and program folders, and only one
 * outside them all is probed by making a file. The per-user path is only put together here, not
 * created.
 */
#include "platform/LogFolder.h"

#include "platform/AsciiText.h"
#include "platform/win32/SystemPath.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <windows.h>

namespace quarvel::platform {
namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// The folder is the root given or below it, ASCII case folded as the system's names compare.
bool isWithin(std::string folder, std::string root) {
    // An unset variable arrives as an empty root; without this, a folder starting with a backslash
    // would count as within it.
    if (root.empty()) {
        return false;
    }
    while (!root.empty() && (root.back() == '\\' || root.back() == '/')) {
        root.pop_back();
    }
    folder = asciiLowered(folder);
    root = asciiLowered(root);
    for (char& c : folder) {
        c = c == '/' ? '\\' : c;
    }
    for (char& c : root) {
        c = c == '/' ? '\\' : c;
    }
    // The separator must follow the root: C:\Windows holds C:\Windows\Temp but not C:\WindowsOld.
    return folder == root || (folder.size() > root.size() && folder.compare(0, root.size(), root) == 0 &&
                              folder[root.size()] == '\\');
}

// A file can be made in the folder: one is made and removed at once.
bool canCreateIn(const std::string& folder) {
    const auto wide = win32::widePath(folder);
    wchar_t name[MAX_PATH];
    // Given 0 as its number, the call picks an unused name and creates the file itself.
    if (!wide || ::GetTempFileNameW(wide->c_str(), L"qrv", 0, name) == 0) {
        return false;
    }
    ::DeleteFileW(name);
    return true;
}

} // namespace

bool mayWriteBesideProgram(std::string_view nativeFolder) {
    const std::string folder(nativeFolder);
    char windows[MAX_PATH] = {};
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    for (const std::string& root :
         {std::string(windows), variable("ProgramFiles"), variable("ProgramFiles(x86)")}) {
        if (isWithin(folder, root)) {
            return false;
        }
    }
    return canCreateIn(folder);
}

Result<std::string> programLogFolder(std::string_view program) {
    const std::string local = variable("LOCALAPPDATA");
    if (local.empty()) {
        return failure(ENOENT, "getenv", "LOCALAPPDATA");
    }
    return local + "\\" + std::string(program) + "\\log";
}

} // namespace quarvel::platform
