/*
 * Encodes made-up cache contents and decodes them again, expecting equal content from intact bytes
 * and nothing from damaged ones. The sample's seen times count up from 0, which shows which
 * entries the size bound dropped.
 */
#include "scan/VerdictCacheCodec.h"

#include <gtest/gtest.h>

using namespace quarvel::scan;

namespace {

VerdictCacheContent sample(std::size_t files) {
    VerdictCacheContent content{"engine 1.4.1\nsignatures 20000", {}};
    for (std::size_t i = 0; i < files; ++i) {
        const auto n = static_cast<std::int64_t>(i);
        // The index goes into the key, so no two entries collide, and is also the seen time.
        // Negative and 19-digit numbers are included to test the signed and wide range.
        content.files[CleanFileKey{2049, i + 100, n * 3, -n, n + 1'700'000'000'000'000'000}] = n;
    }
    return content;
}

} // namespace

TEST(VerdictCacheCodec, WrittenContentReadsBackAndTheOldestGoFirstPastTheBound) {
    const auto content = sample(3);
    const auto read = decodeVerdictCache(encodeVerdictCache(content));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->engineKey, content.engineKey);
    EXPECT_EQ(read->files, content.files);

    // Seen at times 0 .. bound + 9: the ten seen first are dropped.
    const auto full = decodeVerdictCache(encodeVerdictCache(sample(kMaxCachedFiles + 10)));
    ASSERT_TRUE(full);
    ASSERT_EQ(full->files.size(), kMaxCachedFiles);
    for (const auto& [key, seen] : full->files) {
        ASSERT_GE(seen, 10);
    }
}

TEST(VerdictCacheCodec, AnythingButAWholeIntactFileReadsAsNothing) {
    const std::string good = encodeVerdictCache(sample(2));
    std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"cut short", good.substr(0, good.size() - 1)},
        {"one byte more", good + '\0'},
        {"header alone", good.substr(0, 20)},
    };
    // Offset 40 is the last byte of the 29-byte engine key, which starts at 12.
    for (std::size_t at : {std::size_t{0}, std::size_t{9}, std::size_t{40}, good.size() - 1}) {
        std::string flipped = good;
        flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
        cases.emplace_back("a bit flipped", flipped);
    }
    std::string counted = good;
    // The count follows the key, at 8 + 4 + 29 = 41, and held 2.
    counted[8 + 4 + sample(0).engineKey.size()] = 3; // claims a third entry
    cases.emplace_back("a count the bytes do not hold", counted);
    for (const auto& [name, bytes] : cases) {
        EXPECT_FALSE(decodeVerdictCache(bytes)) << name;
    }
}
