// What of a file the system holds in memory, and making it forget, for tests of read-ahead.
#pragma once

#include <cstddef>
#include <string>

namespace quarvel::test {

// Pages of the file (from its start) that are in memory now; -1 when it cannot be told.
long residentPages(const std::string& file);
// Pages the file's first `bytes` bytes take.
long pagesOf(std::size_t bytes);

// Writes the file's data to the disk and drops its pages from memory. False when the pages stay
// (a file system that lives in memory keeps them): a test then has nothing to observe.
bool evict(const std::string& file);

// Waits up to a few seconds until `pages` pages of the file are in memory; false if they never
// are. Read-ahead works in the background, so its effect shows a little later.
bool waitUntilResident(const std::string& file, long pages);

} // namespace quarvel::test
