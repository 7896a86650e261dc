// The copy that the quarantine holds for a path, looked up before a command replaces or restores
// it. The library keeps one copy per exact path text; isolating the path again would replace it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quarvel::cli {

struct QuarantinedCopy {
    std::int64_t time = 0; // when it was quarantined, ms since 1970 UTC; 0 when its record is unknown
    std::string info;      // the text recorded with it
    bool recorded = true;  // false when the store's index could not be read
};

// The copy quarantined under exactly this path text (drive form), if the store holds one.
// Looking it up lists the drive's store, which tidies it as quarvel list does.
std::optional<QuarantinedCopy> quarantinedCopy(const std::string& libraryPath);

// "quarantined 2026-12-24 09:15:02 with the text 'Found.This'"
std::string describe(const QuarantinedCopy& copy);

} // namespace quarvel::cli
