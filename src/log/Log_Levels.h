// Message levels: single bits, each with a three-letter name that lines print.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t log_level_crt = 1;
inline constexpr std::uint32_t log_level_err = 2;
inline constexpr std::uint32_t log_level_wan = 4;
inline constexpr std::uint32_t log_level_inf = 8;
inline constexpr std::uint32_t log_level_vbs = 16;
inline constexpr std::uint32_t log_level_dbg = 32;
inline constexpr std::uint32_t log_level_prf = 64;
inline constexpr std::uint32_t log_level_trc = 128;
inline constexpr std::uint32_t log_level_spk = 256;

// The name of a level: "CRT" for 0 and 1, "ERR" for 2, ... "SPK" for 256, "UNK" above 256. A value
// that is not a power of two takes the name of the next higher one (3 gives "WAN").
const char* log_level_text(std::uint32_t level) noexcept;
