/*
 * Carries the two size options into the environment variables that the library reads, and reads
 * back which of the resulting limits takes effect. setSizeLimits() has to run before the library's
 * init, because a value stored later misses that load. configuredSizeLimit() sees the same
 * settings through scan::configuredScanLimits(), and sizeText() words the sizes in the messages
 * here. Throughout, 0 means no limit, not a limit of zero bytes.
 */
#include "SizeLimit.h"

#include "Console.h"
#include "platform/Environment.h"
#include "scan/ScanLimits.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace quarvel::cli {
namespace {

// The engine library scans no file larger than this, whatever its file-size limit says.
constexpr std::uint64_t kLargestScannable = 2147483647;

struct SizeSetting {
    std::string_view option;
    const char* variable;
    std::uint64_t most;
};

// Checks one setting and returns false after printing why it was refused. The option wins over the
// inherited variable, and with neither there is nothing to check. The source text names whichever
// of the two supplied the value, so the person knows where to correct it.
bool setOne(const SizeSetting& setting, const std::optional<std::string>& given) {
    const char* inherited = std::getenv(setting.variable);
    if (!given && inherited == nullptr) {
        return true;
    }
    const std::string text = given ? *given : inherited;
    const std::string source =
        given ? "quarvel scan: " + std::string(setting.option) : "quarvel: " + std::string(setting.variable);
    const auto bytes = scan::parseSizeText(text);
    Console& console = Console::instance();
    // Drops one unit letter from the end, to tell a number that is too big from text that is no
    // number. If parsing fails, "99999999999999999999G" leaves only digits and is called too
    // large, while "12X" keeps its X and "K" leaves nothing, so both are called not a size.
    const std::string_view digits =
        !text.empty() && std::string_view("kKmMgG").find(text.back()) != std::string_view::npos
            ? std::string_view(text).substr(0, text.size() - 1)
            : std::string_view(text);
    if (!bytes && !digits.empty() &&
        std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; })) {
        console.err(source + ": " + text + " is too large: the engine library scans at most " +
                    sizeText(setting.most) + "; 0 lifts the limit");
        return false;
    }
    if (!bytes) {
        console.err(source + ": '" + text +
                    "' is not a size: write bytes, or a number with K, M or G (150M); 0 lifts the limit");
        return false;
    }
    // 0 passes here, as it is never above the maximum. For the file size, 2147483647 is accepted
    // and 2147483648 is refused.
    if (*bytes > setting.most) {
        console.err(source + ": " + text + " is more than the engine library scans (" +
                    sizeText(setting.most) + "); 0 lifts the limit");
        return false;
    }
    // An option is stored as a plain byte count with its unit already worked out. An inherited
    // value has only been checked and stays in the environment as it was written.
    if (given) {
        // Read by the library's init.
        static_cast<void>(platform::setEnvironment(setting.variable, std::to_string(*bytes).c_str()));
    }
    return true;
}

} // namespace

SizeLimit configuredSizeLimit() {
    const scan::ScanLimits limits = scan::configuredScanLimits();
    // Zeros are sorted out before comparing, since a plain minimum would take "no limit" for the
    // smallest. A scan size of 100 with a file size of 0 yields the scan size; equal values, or a
    // scan size of 0, yield the file size.
    const bool scanSizeRules =
        limits.maxScanSize != 0 && (limits.maxFileSize == 0 || limits.maxScanSize < limits.maxFileSize);
    if (scanSizeRules) {
        return {limits.maxScanSize, "--max-scansize"};
    }
    return {limits.maxFileSize, "--max-filesize"};
}

std::string sizeText(std::uint64_t bytes) {
    constexpr std::array<std::pair<std::uint64_t, const char*>, 3> kUnits{{{std::uint64_t{1} << 30, " GiB"},
                                                                           {std::uint64_t{1} << 20, " MiB"},
                                                                           {std::uint64_t{1} << 10, " KiB"}}};
    // The largest unit comes first, and only an exact multiple is accepted: 1048576 gives "1 MiB",
    // 1572864 gives "1536 KiB" and 1500 stays "1500 bytes". Every unit divides 0, so it is kept
    // out and becomes "0 bytes".
    for (const auto& [unit, name] : kUnits) {
        if (bytes != 0 && bytes % unit == 0) {
            return std::to_string(bytes / unit) + name;
        }
    }
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

bool setSizeLimits(std::optional<std::string> maxFileSize, std::optional<std::string> maxScanSize) {
    // Both settings are processed before the results are combined. Calling them inside the &&
    // would skip the second after a bad first one, and its error would go unreported.
    const bool fileSize =
        setOne({"--max-filesize", scan::kMaxFileSizeVariable, kLargestScannable}, maxFileSize);
    const bool scanSize = setOne({"--max-scansize", scan::kMaxScanSizeVariable,
                                  static_cast<std::uint64_t>(std::numeric_limits<long long>::max())},
                                 maxScanSize);
    return fileSize && scanSize;
}

} // namespace quarvel::cli
