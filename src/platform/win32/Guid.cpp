/*
 * Makes a new GUID through COM's generator and copies it field by field into the platform's own
 * type; a failure gives an empty result with EIO.
 */
#include "platform/Guid.h"

#include "platform/LastError.h"

#include <cerrno>
#include <cstring>
#include <objbase.h>

namespace quarvel::platform {

std::optional<Guid> newGuid() {
    GUID made{};
    if (FAILED(::CoCreateGuid(&made))) {
        setLastError(EIO);
        return std::nullopt;
    }
    Guid guid;
    guid.data1 = made.Data1;
    guid.data2 = made.Data2;
    guid.data3 = made.Data3;
    std::memcpy(guid.data4.data(), made.Data4, sizeof made.Data4);
    return guid;
}

} // namespace quarvel::platform
