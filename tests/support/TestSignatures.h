// Signature files written by the tests into the database folder that the engine library reads.
//
// End-to-end suites run under tests/scripts/with-test-db, which bind-mounts a fresh folder over
// the default database folder and names it in QUARVEL_TEST_DB_DIR. Write signatures there, then
// call Quarvel::init:
//
//   const std::string name = quarvel::test::addHashSignature("Test.Eicarish", content);
//   ASSERT_TRUE(Quarvel::init());
//   // a file holding exactly `content` is reported with code 1 and text `name`
#pragma once

#include <string>
#include <string_view>

namespace quarvel::test {

// The signatures the command-line suites install: any file that contains kMarkerText is reported
// as kMarkerName (a body pattern), a file of exactly kHashedText as kHashedName (its MD5).
inline constexpr const char* kMarkerName = "QuarvelTest.Marker";
inline constexpr const char* kMarkerText = "quarvel-test-marker-7f3c91";
inline constexpr const char* kHashedName = "QuarvelTest.Hashed";
inline constexpr const char* kHashedText = "this exact content is known by its digest\n";

// True when the suite runs under with-test-db (QUARVEL_TEST_DB_DIR is set).
bool underTestDatabase();

// The folder from QUARVEL_TEST_DB_DIR; throws when the suite does not run under with-test-db.
std::string testDatabaseDir();

// Adds an MD5 signature (tests.hdb) for files whose whole content is `content`. Returns the name
// the engine reports for a match (the engine library appends ".UNOFFICIAL").
std::string addHashSignature(std::string_view name, std::string_view content);

// Adds a body signature (tests.ndb) matching `pattern` anywhere in any file. Returns the name
// the engine reports for a match.
std::string addBodySignature(std::string_view name, std::string_view pattern);

// Adds a database file that does not parse, so that loading the databases fails.
void addBrokenDatabase();

// Removes every file from the database folder.
void clearDatabases();

// Empties the folder, then adds the marker and the hashed signature.
void installTestSignatures();

} // namespace quarvel::test
