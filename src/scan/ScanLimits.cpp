/*
 * Carries two size limits from environment variables into a scan engine and reads back what the
 * engine then holds. applyScanLimits parses each variable with parseSizeText and sets the matching
 * engine field; scanLimitsOf queries the same two fields. configuredScanLimits runs both on a
 * short-lived engine, so its answer comes from the engine library and not from the raw text.
 */
#include "scan/ScanLimits.h"

#include <charconv>
#include <clamav.h>
#include <cstdlib>
#include <limits>
#include <memory>
#include <system_error>

namespace quarvel::scan {
namespace {

void applyVariable(cl_engine* engine, const char* variable, cl_engine_field field) {
    const char* text = std::getenv(variable);
    if (text == nullptr) {
        return;
    }
    // An explicit 0 parses to a value, not to nothing, so it is passed on to the engine. The cast
    // below cannot go negative, because parseSizeText stops at the signed maximum.
    if (const auto bytes = parseSizeText(text)) {
        cl_engine_set_num(engine, field, static_cast<long long>(*bytes));
    }
}

std::uint64_t numberOf(const cl_engine* engine, cl_engine_field field) {
    int error = 0;
    const long long value = cl_engine_get_num(engine, field, &error);
    // A failed query and a negative value both become 0.
    return error == CL_SUCCESS && value > 0 ? static_cast<std::uint64_t>(value) : 0;
}

} // namespace

std::optional<std::uint64_t> parseSizeText(std::string_view text) {
    std::uint64_t unit = 1;
    if (!text.empty()) {
        switch (text.back()) {
        case 'k':
        case 'K':
            unit = std::uint64_t{1} << 10;
            break;
        case 'm':
        case 'M':
            unit = std::uint64_t{1} << 20;
            break;
        case 'g':
        case 'G':
            unit = std::uint64_t{1} << 30;
            break;
        default:
            break;
        }
        if (unit != 1) {
            // 150M leaves 150 with a unit of 1048576; a lone M leaves an empty text, which the
            // digit test below rejects.
            text.remove_suffix(1);
        }
    }
    std::uint64_t number = 0;
    const char* end = text.data() + text.size();
    // from_chars takes no sign, space or prefix: digits only.
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc() || stop != end) {
        return std::nullopt; // not digits alone, or more than 64 bits
    }
    constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<long long>::max());
    // Dividing keeps the test itself from overflowing: with G the largest number accepted is
    // 8589934591, since one more would make 2^63.
    if (number > kMost / unit) {
        return std::nullopt;
    }
    return number * unit;
}

void applyScanLimits(cl_engine* engine) {
    applyVariable(engine, kMaxFileSizeVariable, CL_ENGINE_MAX_FILESIZE);
    applyVariable(engine, kMaxScanSizeVariable, CL_ENGINE_MAX_SCANSIZE);
}

ScanLimits scanLimitsOf(const cl_engine* engine) {
    return {numberOf(engine, CL_ENGINE_MAX_FILESIZE), numberOf(engine, CL_ENGINE_MAX_SCANSIZE)};
}

ScanLimits configuredScanLimits() {
    const std::unique_ptr<cl_engine, decltype(&cl_engine_free)> engine(cl_engine_new(), &cl_engine_free);
    if (!engine) {
        return {};
    }
    applyScanLimits(engine.get());
    return scanLimitsOf(engine.get());
}

} // namespace quarvel::scan
