// The record a stored copy carries of itself: read back as written, and nothing from bytes that
// are not one whole record.
#include "quarantine/CopyRecord.h"

#include <gtest/gtest.h>

using quarvel::quarantine::CopyRecord;
using quarvel::quarantine::decodeCopyRecord;
using quarvel::quarantine::encodeCopyRecord;

TEST(CopyRecord, EveryRecordReadsBackAsWritten) {
    // The explicit lengths 12 and 4 keep the zero bytes, where a plain literal would end early.
    // The other rows take empty and very long texts and both ends of the 64-bit range.
    const CopyRecord records[] = {
        {"C:\\in\\x.exe", "Eicar-Test", 1767400000000, 68},
        {"C:\\in\\empty info", "", 0, 0},
        {std::string("C:\\b\xff\x00\n\r 12 ", 12), std::string("\0\x01 \\", 4), -1, INT64_MAX},
        {"C:\\" + std::string(40000, 'p'), std::string(70000, 'i'), INT64_MIN, 1},
    };
    for (const CopyRecord& record : records) {
        SCOPED_TRACE(record.path.size());
        EXPECT_EQ(decodeCopyRecord(encodeCopyRecord(record)), record);
    }
}

TEST(CopyRecord, DamagedCutOrLongerBytesAreNoRecord) {
    const std::string bytes = encodeCopyRecord({"C:\\in\\x.exe", "sample", 1767400000000, 68});
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        for (const unsigned char flip : {0x01, 0x80}) {
            std::string damaged = bytes;
            // Flips the lowest or the highest bit, so the byte always differs: 0x43 becomes 0x42
            // or 0xC3.
            damaged[at] = static_cast<char>(damaged[at] ^ flip);
            EXPECT_FALSE(decodeCopyRecord(damaged)) << "byte " << at << " flipped";
        }
        // Cuts run from no bytes to one short of the whole, which alone is valid.
        EXPECT_FALSE(decodeCopyRecord(bytes.substr(0, at))) << "cut to " << at;
    }
    // Appending '\0' makes the string one byte longer.
    EXPECT_FALSE(decodeCopyRecord(bytes + '\0'));
    EXPECT_FALSE(decodeCopyRecord(""));
}
