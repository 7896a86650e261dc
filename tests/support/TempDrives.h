// Temporary folders mapped as drives through QUARVEL_DRIVES for the life of one test.
//
//   TempDrives drives;
//   const char c = drives.add();           // a fresh letter on a new empty folder
//   std::string text = drives.text(c, "t\\a.txt");   // "C:\t\a.txt"
//   std::filesystem::path native = drives.native(text);
//
// Letters come from one counter per process, so tests run in one process do not share a letter
// (and the process-wide quarantine index that goes with it) until the alphabet runs out.
#pragma once

#include "platform/Drives.h"
#include "support/ScopedEnv.h"
#include "support/SystemCalls.h"
#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>

class TempDrives {
public:
    TempDrives() = default;
    TempDrives(const TempDrives&) = delete;
    TempDrives& operator=(const TempDrives&) = delete;

    // Maps a fresh letter to folder (a new folder under the temporary root when empty).
    char add(std::filesystem::path folder = {}) {
        static int next = 0;
        const char letter = quarvel::test::testDriveLetter(next++);
        if (folder.empty()) {
            folder = quarvel::test::freshDriveFolder(letter, root());
        }
        m_drives[letter] = folder;
        publish();
        return letter;
    }

    const std::filesystem::path& root() const { return m_root.path(); }
    std::filesystem::path folder(char letter) const { return m_drives.at(letter); }
    static std::string text(char letter, const std::string& rest) {
        return std::string(1, letter) + ":\\" + rest;
    }
    static std::filesystem::path native(const std::string& text) {
        return quarvel::platform::toNativePath(text).value();
    }

    static void write(const std::filesystem::path& file, const std::string& bytes) {
        quarvel::test::TempDir::writeFile(file, bytes);
    }
    static std::string read(const std::filesystem::path& file) { return quarvel::test::TempDir::read(file); }

private:
    void publish() const {
        std::string value;
        for (const auto& [letter, folder] : m_drives) {
            value += std::string(1, letter) + "=" + folder.string() + ";";
        }
        m_variable.set(value);
    }

    quarvel::test::TempDir m_root;
    std::map<char, std::filesystem::path> m_drives;
    quarvel::test::ScopedEnv m_variable{"QUARVEL_DRIVES", ""}; // no drive but Z until one is added
};
