// Times of quarantined copies as a person reads them: in the local time zone.
#pragma once

#include <cstdint>
#include <string>

namespace quarvel::cli {

// "2026-12-24 09:15:02" for milliseconds since 1970 UTC; "?" for 0 (unknown) or a time that
// cannot be shown.
std::string localTimeText(std::int64_t milliseconds);
// The same with the zone's offset from UTC: "2026-12-24 09:15:02 +0100".
std::string localTimeTextWithZone(std::int64_t milliseconds);

} // namespace quarvel::cli
