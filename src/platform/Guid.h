// Globally unique identifiers: 16 bytes from the system's random source.
#pragma once

#include "platform/Result.h"

#include <array>
#include <cstdint>
#include <optional>

namespace quarvel::platform {

// The usual GUID fields: a 32-bit part, two 16-bit parts and eight single bytes.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};

    friend bool operator==(const Guid&, const Guid&) = default;
};

// A fresh random GUID (version 4: 122 random bits, the version and variant bits set as usual).
// An error when the random source cannot be read.
Result<Guid> newGuid();

} // namespace quarvel::platform
