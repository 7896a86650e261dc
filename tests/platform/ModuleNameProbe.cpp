// Prints the module file names this program gets, the host executable's and its own, one a
// line, for tests that start it under names of their choosing; given a library's path, loads it
// and prints the name that library gets for itself as a third line.
#include "platform/Module.h"

#include <cstdio>
#include <dlfcn.h>

int main(int argc, char** argv) {
    std::printf("%s\n%s\n",
                quarvel::platform::moduleNativeFileName(quarvel::platform::kHostExecutable).c_str(),
                quarvel::platform::moduleNativeFileName(quarvel::platform::kThisLibrary).c_str());
    if (argc > 1) {
        void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
        auto* name = library != nullptr
                         ? reinterpret_cast<const char* (*)()>(::dlsym(library, "probeLibraryName"))
                         : nullptr;
        std::printf("%s\n", name != nullptr ? name() : "(not loaded)");
    }
    return 0;
}
