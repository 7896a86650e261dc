// A fresh folder for one test, removed with everything in it when the object goes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quarvel::test {

class TempDir {
public:
    TempDir();
    // A fresh folder inside parent instead of the system's temporary folder (which may live in
    // memory, where tests about reading from the disk have nothing to observe).
    explicit TempDir(const std::filesystem::path& parent);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string native() const { return m_path.string(); }

    // Writes a file (creating its folders) below the folder; returns its native path.
    std::string write(std::string_view relative, std::string_view content) const;
    // Creates a folder (and those above it) below the folder; returns its native path.
    std::string mkdir(std::string_view relative) const;

    // Writes a file anywhere (creating its folders), replacing what it held.
    static void writeFile(const std::filesystem::path& file, std::string_view content);
    // A file's bytes as they stand (empty when it cannot be read).
    static std::string read(const std::filesystem::path& file);

private:
    std::filesystem::path m_path;
};

} // namespace quarvel::test
