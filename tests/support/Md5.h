// MD5 digests of test data, as 32 lower-case hexadecimal characters.
#pragma once

#include <string>
#include <string_view>

namespace quarvel::test {

std::string md5Hex(std::string_view bytes);

} // namespace quarvel::test
