/*
 * Makes a random GUID from 16 bytes of the kernel's random source, or returns the error when that
 * fails.
 */
#include "platform/Guid.h"

#include "platform/posix/Descriptor.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace quarvel::platform {

Result<Guid> newGuid() {
    std::uint8_t bytes[16];
    std::size_t got = 0;
    // getrandom may give fewer bytes than asked for; the loop goes on behind those it has.
    while (got < sizeof bytes) {
        const ssize_t n =
            posix::retryOnInterrupt([&] { return ::getrandom(bytes + got, sizeof bytes - got, 0); });
        if (n < 0) {
            return errnoFailure("getrandom");
        }
        got += static_cast<std::size_t>(n);
    }
    Guid guid;
    std::memcpy(&guid.data1, bytes, 4);
    std::memcpy(&guid.data2, bytes + 4, 2);
    std::memcpy(&guid.data3, bytes + 6, 2);
    std::memcpy(guid.data4.data(), bytes + 8, 8);
    // Replaces the top four bits: 0xABCD becomes 0x0BCD, then 0x4BCD.
    guid.data3 = static_cast<std::uint16_t>((guid.data3 & 0x0FFF) | 0x4000);  // version 4
    guid.data4[0] = static_cast<std::uint8_t>((guid.data4[0] & 0x3F) | 0x80); // variant 1
    return guid;
}

} // namespace quarvel::platform
