/*
 * Computes an MD5 digest and gives eight of its bytes as hexadecimal text. update collects input
 * in a 64-byte buffer and hands each full block to transform, which mixes it into state; finalize
 * sends the padding and the length the same way, then writes the digest. The buffer's fill level
 * is not stored but derived from bitCount, so the two must advance together. A context serves one
 * text, since finalize clears the counters but leaves state as it is.
 */
#include "util/Md5Text.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace quarvel::util {
namespace {

constexpr std::array<std::uint32_t, 64> kSine = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Four rotation amounts per round, used in turn: step 17 is in round 1 and takes entry 1 * 4 + 1 =
// 5, a rotation by 9 bits.
constexpr std::array<int, 16> kShift = {7, 12, 17, 22, 5, 9, 14, 20, 4, 11, 16, 23, 6, 10, 15, 21};

} // namespace

Md5Context::Md5Context() : state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

void Md5Context::transform(const std::uint8_t* block) {
    std::array<std::uint32_t, 16> x{};
    for (std::size_t i = 0; i < 16; ++i) {
        // Joining the bytes by shifts, lowest first, makes the word independent of the host's byte
        // order: 01 02 03 04 gives 0x04030201.
        x[i] = std::uint32_t{block[4 * i]} | std::uint32_t{block[4 * i + 1]} << 8 |
               std::uint32_t{block[4 * i + 2]} << 16 | std::uint32_t{block[4 * i + 3]} << 24;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (std::size_t i = 0; i < 64; ++i) {
        const std::size_t round = i / 16;
        std::uint32_t f = 0;
        std::size_t g = 0;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            g = i;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            // From round 1 on the block's words are taken in another order, each still once per
            // round: step 17 reads word 86 % 16 = 6.
            g = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
            break;
        }
        // Computed before the registers move, because it needs the old a; b is still the old b
        // when this is added to it.
        const std::uint32_t rotated = std::rotl(a + f + kSine[i] + x[g], kShift[round * 4 + i % 4]);
        a = d;
        d = c;
        c = b;
        b += rotated;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

void Md5Context::update(std::string_view bytes) {
    // Must be read before the counters advance. After 70 bytes bitCount[0] is 560, so 6 bytes are
    // waiting in the buffer.
    std::size_t used = (bitCount[0] >> 3) & 0x3f;
    const auto added = static_cast<std::uint64_t>(bytes.size()) << 3;
    const std::uint32_t low = bitCount[0] + static_cast<std::uint32_t>(added);
    // A sum below the old value means the low word wrapped, so one is carried into the high word.
    if (low < bitCount[0]) {
        ++bitCount[1];
    }
    bitCount[0] = low;
    bitCount[1] += static_cast<std::uint32_t>(added >> 32);

    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t remaining = bytes.size();
    while (remaining > 0) {
        const std::size_t take = std::min(remaining, buffer.size() - used);
        std::memcpy(buffer.data() + used, data, take);
        used += take;
        data += take;
        remaining -= take;
        if (used == buffer.size()) {
            transform(buffer.data());
            used = 0;
        }
    }
}

void Md5Context::finalize() {
    // The length is saved first, because the padding goes through update and would be counted too.
    std::array<std::uint8_t, 8> length{};
    for (std::size_t i = 0; i < 4; ++i) {
        length[i] = static_cast<std::uint8_t>(bitCount[0] >> (8 * i));
        length[i + 4] = static_cast<std::uint8_t>(bitCount[1] >> (8 * i));
    }
    const std::size_t used = (bitCount[0] >> 3) & 0x3f;
    // Fills up to byte 56 of a block, so that the 8 length bytes complete it. With 3 bytes used it
    // adds 53; with 60 used it adds 60 and runs into a further block. It is at least 1, which
    // leaves room for the 0x80 mark.
    const std::size_t padding = used < 56 ? 56 - used : 120 - used;
    std::array<char, 64> pad{};
    pad[0] = static_cast<char>(0x80);
    update(std::string_view(pad.data(), padding));
    update(std::string_view(reinterpret_cast<const char*>(length.data()), length.size()));
    for (std::size_t i = 0; i < 4; ++i) {
        for (std::size_t j = 0; j < 4; ++j) {
            digest[4 * i + j] = static_cast<std::uint8_t>(state[i] >> (8 * j));
        }
    }
    buffer.fill(0);
    bitCount.fill(0);
    finalized = true;
}

std::string md5Text(const std::string& text) {
    Md5Context context;
    context.update(text);
    context.finalize();
    return platform::hexText(std::string_view(reinterpret_cast<const char*>(context.digest.data()) + 4, 8));
}

} // namespace quarvel::util
