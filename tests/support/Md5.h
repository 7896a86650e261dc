// MD5 digests of test data, and bytes as lower-case hexadecimal text.
#pragma once

#include <string>
#include <string_view>

namespace quarvel::test {

// Two lower-case hexadecimal digits per byte.
std::string hexText(std::string_view bytes);

// The MD5 digest of the bytes as 32 hexadecimal characters.
std::string md5Hex(std::string_view bytes);

} // namespace quarvel::test
