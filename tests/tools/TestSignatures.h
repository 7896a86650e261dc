// Signatures the tests write into the database folder that tests/scripts/with-test-db mounts
// over the engine library's default one, and the files they match.
#pragma once

#include <filesystem>
#include <string>

namespace quarvel::test {

// A body pattern (.ndb): any file that contains kMarkerText is reported as kMarkerName.
inline constexpr const char* kMarkerName = "QuarvelTest.Marker";
inline constexpr const char* kMarkerText = "quarvel-test-marker-7f3c91";
// An MD5 signature (.hdb) of exactly kHashedText, reported as kHashedName.
inline constexpr const char* kHashedName = "QuarvelTest.Hashed";
inline constexpr const char* kHashedText = "this exact content is known by its digest\n";

// The folder from QUARVEL_TEST_DB_DIR; empty when the suite runs outside the harness.
std::filesystem::path testDatabaseFolder();

// Empties the folder, then writes the two signature files into it.
void installTestSignatures();
// Empties the folder: loading fails.
void removeTestSignatures();

void writeFile(const std::filesystem::path& path, const std::string& content);

} // namespace quarvel::test
