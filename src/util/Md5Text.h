// MD5 (RFC 1321) of a text's bytes, written as the 16-character text that names stored files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarvel::util {

// One MD5 computation, laid out like the RFC 1321 reference code. Built, fed and finalised
// once per text.
class Md5Context {
public:
    Md5Context();
    void update(std::string_view bytes);
    void finalize();

    bool finalized = false;
    std::array<std::uint8_t, 64> buffer{};
    std::array<std::uint32_t, 2> bitCount{}; // low, high
    std::array<std::uint32_t, 4> state{};
    std::array<std::uint8_t, 16> digest{};

private:
    void transform(const std::uint8_t* block);
};

// Digest bytes 4 to 11 of MD5(text), as 16 lower-case hexadecimal characters. The bytes are
// taken as they stand: no case or separator folding.
std::string md5Text(const std::string& text);

} // namespace quarvel::util
