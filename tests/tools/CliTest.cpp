/*
 * Prepares each command-line test: it skips the test without the test database, installs the test
 * signatures and opens the temporary folder to other users. Files and folders are then made on
 * request below that one root, so a test can scan or map it as a whole. The free functions cut
 * captured output into lines, and the report filter keeps the result lines of that cut.
 */
#include "CliTest.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/algorithm/string/split.hpp>
#include <fstream>

namespace quarvel::test {

void CliTest::SetUp() {
    if (!underTestDatabase()) {
        // GTEST_SKIP returns from SetUp at once, so the signatures are installed under the test
        // database alone.
        GTEST_SKIP() << "QUARVEL_TEST_DB_DIR is not set: run this suite through tests/scripts/with-test-db";
    }
    installTestSignatures();
    // Readable by everyone: some tests run the command as another user.
    std::filesystem::permissions(
        m_root, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                    std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                    std::filesystem::perms::others_exec);
}

std::string CliTest::file(const std::string& relative, const std::string& content) {
    const auto full = m_root / relative;
    std::filesystem::create_directories(full.parent_path());
    TempDir::writeFile(full, content);
    return full.string();
}

std::string CliTest::folder(const std::string& relative) {
    const auto full = m_root / relative;
    std::filesystem::create_directories(full);
    return full.string();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    boost::algorithm::split(lines, text, [](char c) { return c == '\n'; });
    // "a\nb\n" splits into "a", "b" and an empty piece after the last line feed. Blank lines in
    // the middle stay.
    if (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

std::vector<std::string> reportLines(const std::string& text) {
    std::vector<std::string> result;
    for (const auto& line : linesOf(text)) {
        if (boost::algorithm::ends_with(line, " FOUND") || boost::algorithm::ends_with(line, " ERROR")) {
            result.push_back(line);
        }
    }
    return result;
}

} // namespace quarvel::test
