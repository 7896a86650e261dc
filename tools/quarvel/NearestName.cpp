#include "NearestName.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace quarvel::cli {
namespace {

// Edits between two names: a letter inserted, removed, changed, or two neighbours swapped.
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    std::iota(d[0].begin(), d[0].end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t changed = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + changed});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

} // namespace

std::optional<std::string_view> nearestName(std::string_view typed, std::span<const std::string_view> names) {
    // The same name in other letter case (-v for -V) before any slip.
    const auto sameFolded = [typed](std::string_view name) {
        return std::ranges::equal(
            typed, name, [](char a, char b) { return platform::asciiLower(a) == platform::asciiLower(b); });
    };
    if (const auto folded = std::ranges::find_if(names, sameFolded); folded != names.end()) {
        return *folded;
    }
    // A short name allows one slip, a longer one two.
    const std::size_t allowed = typed.size() >= 5 ? 2 : 1;
    std::optional<std::string_view> best;
    std::size_t bestDistance = allowed + 1;
    for (const std::string_view name : names) {
        const std::size_t distance = editDistance(typed, name);
        if (distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
    }
    if (best) {
        return best;
    }
    // The start of exactly one name.
    const auto starts = [typed](std::string_view name) {
        return typed.size() >= 2 && name.starts_with(typed);
    };
    if (std::ranges::count_if(names, starts) == 1) {
        return *std::ranges::find_if(names, starts);
    }
    return std::nullopt;
}

} // namespace quarvel::cli
