// Module file names as the system opened them: the executable by the name it was started with
// (the auxiliary vector's AT_EXECFN), the library by the name the dynamic loader opened, each
// made absolute and free of "." and ".." by the text. A name that does not lead to the running
// file (the folder changed, the file was replaced, ".." after a link went elsewhere) gives way to
// the resolved name the system keeps (/proc/self/exe, realpath).
#include "platform/Module.h"

#include "platform/Drives.h"
#include "platform/posix/LexicalPath.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <optional>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarvel::platform {
namespace {

// An address inside whatever module this code was linked into.
void moduleAnchor() {}

std::string currentFolder() {
    const std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    return folder ? std::string(folder.get()) : std::string();
}

// The folder relative names were started from, as near as can be had: the current one when this
// module was loaded (for a host that links the library, before its main runs).
const std::string g_startFolder = currentFolder();

std::optional<std::pair<dev_t, ino_t>> identity(const char* path) {
    struct stat status {};
    if (::stat(path, &status) != 0) {
        return std::nullopt;
    }
    return std::make_pair(status.st_dev, status.st_ino);
}

// The name absolute and without "." and ".." (by the text), when that still leads to the file
// with this identity.
std::optional<std::string> asOpened(const std::string& name, const std::pair<dev_t, ino_t>& file) {
    if (name.empty()) {
        return std::nullopt;
    }
    std::string path = name;
    if (!path.starts_with('/')) {
        if (g_startFolder.empty()) {
            return std::nullopt;
        }
        path = g_startFolder + '/' + path;
    }
    const std::string normal = posix::lexicallyNormal(path);
    if (identity(normal.c_str()) != file) {
        return std::nullopt;
    }
    return normal;
}

std::string resolvedExecutable() {
    std::string exe(PATH_MAX, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", exe.data(), exe.size());
        if (length < 0) {
            return {};
        }
        if (static_cast<std::size_t>(length) < exe.size()) {
            exe.resize(static_cast<std::size_t>(length));
            return exe;
        }
        exe.resize(exe.size() * 2);
    }
}

std::string canonical(const char* path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path, nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string(path);
}

std::string hostExecutable() {
    const auto running = identity("/proc/self/exe");
    const char* const started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
    if (running && started != nullptr) {
        if (auto name = asOpened(started, *running)) {
            return *name;
        }
    }
    return resolvedExecutable();
}

} // namespace

std::string moduleNativeFileName(int module) {
    if (module == kHostExecutable) {
        return hostExecutable();
    }
    if (module == kThisLibrary) {
        Dl_info info{};
        if (::dladdr(reinterpret_cast<void*>(&moduleAnchor), &info) == 0 || info.dli_fname == nullptr) {
            return {};
        }
        const auto file = identity(info.dli_fname);
        // Linked into the program itself: the program's name.
        if (info.dli_fname[0] == '\0' || (file && file == identity("/proc/self/exe"))) {
            return hostExecutable();
        }
        if (file) {
            if (auto name = asOpened(info.dli_fname, *file)) {
                return *name;
            }
        }
        return canonical(info.dli_fname);
    }
    return {};
}

std::string moduleFileName(int module) {
    const std::string native = moduleNativeFileName(module);
    if (native.empty()) {
        return {};
    }
    return toDriveForm(native).value_or(native); // no drive holds it: the native name still names it
}

} // namespace quarvel::platform
