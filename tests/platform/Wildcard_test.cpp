#include "platform/Wildcard.h"

#include <gtest/gtest.h>

namespace {

using quarvel::platform::matchesWildcard;

struct Row {
    const char* name;
    const char* pattern;
    bool matches;
};

TEST(Wildcard, StarAndQuestionMark) {
    const Row rows[] = {
        {"host.Quarvel_2026-12-22_15-50-26.log", "host.Quarvel_*.log", true},
        {"host.Quarvel_2026-12-22_15-50-26_1.log", "host.Quarvel_*.log", true},
        {"host.Quarvel.log", "host.Quarvel_*.log", false},
        {"host.Quarvel_.log", "host.Quarvel_*.log", true},
        {"host.Quarvel_x.log.old", "host.Quarvel_*.log", false},
        {"HOST.Quarvel_x.log", "host.Quarvel_*.log", false}, // letter case as the file system has it
        {"a.txt", "?.txt", true},
        {"ab.txt", "?.txt", false},
        {"abc", "a*b*c", true},
        {"aXbYc", "a*b*c", true},
        {"aXbY", "a*b*c", false},
        {"anything", "*", true},
        {"", "*", true},
        {"", "**", true},
        {"", "?", false},
        {"x", "", false},
        {"", "", true},
        {"a[1].log", "a[1].log", true}, // brackets are plain characters
        {"abab", "*ab", true},
        {"aab", "*ab", true},
        {"abcbc", "a*bc", true},
        {"mississippi", "m*iss*ppi", true},
        {"mississippi", "m*iss*pi*x", false},
        // A '*' of the pattern covers a '*' or '?' in the name like any other character.
        {"a*xb", "a*b", true},
        {"a*b", "a*b", true},
        {"a**b", "a*b", true},
        {"a*x", "a*b", false},
        {"x*y*z", "*y*", true},
        {"a?xb", "a*b", true},
        {"a?b", "a?b", true},
        {"ab", "a?b", false},
        // '?' in the pattern stands for exactly one character, a '*' of the name included.
        {"a*b", "a?b", true},
        {"a*", "?*", true},
        // What is left of the pattern once the name is used up may be dots and '*'s: "*.*" is
        // every name, and a trailing ".*" may match nothing.
        {"abc", "*.*", true},
        {"", "*.*", true},
        {"ab", "ab.*", true},
        {"ab", "*.*.*", true},
        {"ab", "a?.*", true},
        {"a.", "a?.*", true},
        {"abc", "a*.*", true},
        {"ab", "*..*", true},
        {"ab", "*.", true},
        {"abt", "*.t*", false},
        {"ab", "ab.?", false},
        {"ab", "?.*", false},
        {"..", "*.?", true},
        {"a..b", "*.?", true},
        {"x.log", "x_*.log", false},
        {"ab", "*.*x", false},
        {"ab", "ab?", false}, // '?' is always one character
    };
    for (const Row& row : rows) {
        EXPECT_EQ(matchesWildcard(row.name, row.pattern), row.matches) << row.name << " ~ " << row.pattern;
    }
}

} // namespace
