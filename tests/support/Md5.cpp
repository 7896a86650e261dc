/*
 * Hashes bytes with libclamav's cl_hash_data and prints the digest through the same hexadecimal
 * helper that other bytes can use.
 */
#include "support/Md5.h"

#include <array>
#include <clamav.h>
#include <cstdio>
#include <stdexcept>

namespace quarvel::test {

std::string hexText(std::string_view bytes) {
    std::string text;
    // Read as unsigned, since a negative char would be widened and print 0xE9 as ffffffe9.
    for (unsigned char byte : bytes) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

std::string md5Hex(std::string_view bytes) {
    std::array<unsigned char, 16> digest{};
    unsigned int length = digest.size();
    if (cl_hash_data("md5", bytes.data(), bytes.size(), digest.data(), &length) == nullptr || length != 16) {
        throw std::runtime_error("md5 failed");
    }
    return hexText(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

} // namespace quarvel::test
