#include "log/Log_Guid_Text.h"

#include "platform/Clock.h"
#include "platform/Guid.h"
#include "platform/ProcessInfo.h"

#include <atomic>
#include <chrono>
#include <cstdio>

namespace {

quarvel::platform::Guid fallback_guid() {
    static std::atomic<std::uint32_t> counter{0};
    const auto now = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    quarvel::platform::Guid guid;
    guid.data1 = quarvel::platform::currentProcessId();
    // fetch_add hands concurrent callers different values, which separates calls made within one
    // tick; after 0xFFFF the field starts again at 0.
    guid.data2 = static_cast<std::uint16_t>(counter.fetch_add(1) & 0xFFFF);
    guid.data3 = static_cast<std::uint16_t>(quarvel::platform::tickCount() & 0xFFFF);
    for (std::size_t i = 0; i < guid.data4.size(); ++i) {
        // Lowest byte first: element 0 takes bits 0 to 7 of the clock count, element 7 bits 56 to
        // 63.
        guid.data4[i] = static_cast<std::uint8_t>(now >> (8 * i));
    }
    return guid;
}

} // namespace

std::string log_guid_text() {
    const auto made = quarvel::platform::newGuid();
    const quarvel::platform::Guid guid = made ? *made : fallback_guid();
    char text[37];
    std::snprintf(text, sizeof text, "%08X_%04X_%04X_%02X%02X_%02X%02X%02X%02X%02X%02X", guid.data1,
                  guid.data2, guid.data3, guid.data4[0], guid.data4[1], guid.data4[2], guid.data4[3],
                  guid.data4[4], guid.data4[5], guid.data4[6], guid.data4[7]);
    return text;
}
