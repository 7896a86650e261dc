/*
 * Formats a millisecond time through one shared helper, which gives "?" for whatever it cannot
 * show.
 */
#include "LocalTimeText.h"

#include "platform/LocalTime.h"

#include <ctime>

namespace quarvel::cli {
namespace {

std::string format(std::int64_t milliseconds, const char* layout) {
    std::tm local{};
    char text[48];
    // Part seconds are dropped: 1999 becomes 1. strftime returns 0 when the text does not fit, and
    // the buffer must not be read then.
    if (milliseconds <= 0 || !platform::localTime(milliseconds / 1000, local) ||
        std::strftime(text, sizeof text, layout, &local) == 0) {
        return "?";
    }
    return text;
}

} // namespace

std::string localTimeText(std::int64_t milliseconds) {
    return format(milliseconds, "%Y-%m-%d %H:%M:%S");
}

std::string localTimeTextWithZone(std::int64_t milliseconds) {
    return format(milliseconds, "%Y-%m-%d %H:%M:%S %z");
}

} // namespace quarvel::cli
