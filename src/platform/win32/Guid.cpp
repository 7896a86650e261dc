#include "platform/Guid.h"

#include <cerrno>
#include <cstring>
#include <objbase.h>

namespace quarvel::platform {

Result<Guid> newGuid() {
    GUID made{};
    if (FAILED(::CoCreateGuid(&made))) {
        return failure(EIO, "CoCreateGuid");
    }
    Guid guid;
    guid.data1 = made.Data1;
    guid.data2 = made.Data2;
    guid.data3 = made.Data3;
    std::memcpy(guid.data4.data(), made.Data4, sizeof made.Data4);
    return guid;
}

} // namespace quarvel::platform
