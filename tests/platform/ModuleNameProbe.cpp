// Prints the module file names this program gets, the host executable's and its own, one a
// line, for tests that start it under names of their choosing.
#include "platform/Module.h"

#include <cstdio>

int main() {
    std::printf("%s\n%s\n",
                quarvel::platform::moduleNativeFileName(quarvel::platform::kHostExecutable).c_str(),
                quarvel::platform::moduleNativeFileName(quarvel::platform::kThisLibrary).c_str());
    return 0;
}
