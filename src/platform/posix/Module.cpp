// Module file names from /proc/self/exe and the dynamic loader.
#include "platform/Module.h"

#include "platform/Drives.h"

#include <boost/filesystem/operations.hpp>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <system_error>

namespace quarvel::platform {
namespace {

// An address inside whatever module this code was linked into.
void moduleAnchor() {}

std::string canonical(const char* path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path, nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string(path);
}

} // namespace

std::string moduleNativeFileName(int module) {
    if (module == kHostExecutable) {
        boost::system::error_code error;
        auto exe = boost::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::string() : exe.string();
    }
    if (module == kThisLibrary) {
        Dl_info info{};
        if (::dladdr(reinterpret_cast<void*>(&moduleAnchor), &info) == 0 || info.dli_fname == nullptr) {
            return {};
        }
        // The main program reports its name as it was started; make it absolute.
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
