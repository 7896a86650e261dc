// A test fixture with a fresh folder of its own and helpers to put and read files in it.
#pragma once

#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace quarvel::test {

class TempDirTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    static std::string bytes(const std::string& file) { return TempDir::read(file); }
    static void put(const std::string& file, const std::string& content) {
        TempDir::writeFile(file, content);
    }
    static void append(const std::string& file, const std::string& content) {
        std::ofstream(file, std::ios::binary | std::ios::app) << content;
    }

    TempDir m_temp;
    const std::filesystem::path m_dir = m_temp.path();
};

} // namespace quarvel::test
