// Fixture of the command-line suites: the test signatures installed, a fresh temporary folder
// for the files to scan, and small helpers to read the command's output.
#pragma once

#include "CliProcess.h"
#include "support/TempDir.h"
#include "support/TestSignatures.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace quarvel::test {

class CliTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Creates a file (and its folders) under the temporary folder; returns its full path.
    std::string file(const std::string& relative, const std::string& content = "clean\n");
    std::string folder(const std::string& relative);
    std::string path(const std::string& relative) const { return (m_root / relative).string(); }
    const std::filesystem::path& root() const { return m_root; }

private:
    TempDir m_temp;
    const std::filesystem::path m_root = m_temp.path();
};

std::vector<std::string> linesOf(const std::string& text);
// Lines that end a result: " FOUND" or " ERROR".
std::vector<std::string> reportLines(const std::string& text);

} // namespace quarvel::test
