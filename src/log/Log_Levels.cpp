/*
 * Maps a level to its text through a table index computed from the level's bit width.
 */
#include "log/Log_Levels.h"

#include <array>
#include <bit>

namespace {

// Order follows the entry formula: level 8 gives bit_width(7) + 1 = 4, "INF".
constexpr std::array<const char*, 10> level_texts = {"UNK", "CRT", "ERR", "WAN", "INF",
                                                     "VBS", "DBG", "PRF", "TRC", "SPK"};

} // namespace

const char* log_level_text(std::uint32_t level) noexcept {
    // Entry ceil(log2 level) + 1; 0 and 1 both give entry 1.
    const std::size_t entry = level <= 1 ? 1 : static_cast<std::size_t>(std::bit_width(level - 1)) + 1;
    return entry < level_texts.size() ? level_texts[entry] : level_texts[0];
}
