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

} // namespace quarvel::test
