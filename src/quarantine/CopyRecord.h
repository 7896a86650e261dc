// The record every stored copy carries of itself (platform/FileRecord.h): its index entry, when
// it was quarantined and how large it was. A store whose index is lost or damaged is rebuilt from
// these, one copy at a time, so that losing one record loses one entry, never the others.
//
// The bytes, integers little-endian:
//   "QVCR"        4 bytes, what the record is
//   version       1 byte, 1
//   path          u32 length, then the bytes of the path text exactly as recorded
//   info          u32 length, then the bytes of the info text
//   time          i64, the quarantine time in ms since 1970 (UTC)
//   size          i64, the size in bytes of the file quarantined
//   check         u32, CRC-32 (IEEE 802.3) of every byte before it
// Nothing may follow. A record of a later version is not read: a copy that carries one is kept
// as a copy without a record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarvel::quarantine {

struct CopyRecord {
    std::string path;
    std::string info;
    std::int64_t timeMs = 0;
    std::int64_t size = 0;

    friend bool operator==(const CopyRecord&, const CopyRecord&) = default;
};

std::string encodeCopyRecord(const CopyRecord& record);

// The record those bytes hold; nothing for bytes that are not one whole record of this version
// with a matching check (cut short, damaged, anything after it).
std::optional<CopyRecord> decodeCopyRecord(std::string_view bytes);

} // namespace quarvel::quarantine
