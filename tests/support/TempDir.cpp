/*
 * Makes a fresh folder, reads and writes files for tests, and removes the whole tree on
 * destruction. Writing throws on failure, while the clean-up ignores errors because a destructor
 * must not throw.
 */
#include "support/TempDir.h"

#include "support/SystemCalls.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace quarvel::test {

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path()) {}

TempDir::TempDir(const std::filesystem::path& parent) {
    // Made absolute, so a later change of working directory does not move the folder that gets
    // removed.
    m_path = makeFreshFolder(std::filesystem::absolute(parent));
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Give back what a test took away, so that removal can reach everything.
    for (auto it = std::filesystem::recursive_directory_iterator(
             m_path, std::filesystem::directory_options::skip_permission_denied, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // Setting permissions follows links, so a link's target outside the folder would be
        // changed.
        if (!it->is_symlink(ignored)) {
            // The iterator enters a folder only on the next increment, so one with mode 000 is
            // opened up just in time to be walked.
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
    }
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::write(std::string_view relative, std::string_view content) const {
    const std::filesystem::path file = m_path / relative;
    writeFile(file, content);
    return file.string();
}

void TempDir::writeFile(const std::filesystem::path& file, std::string_view content) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    // Output is buffered, so a full disk may show only at the flush. A file that failed to open is
    // caught here as well.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

std::string TempDir::read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Stream buffer iterators keep white space, which formatted reading would skip.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string TempDir::mkdir(std::string_view relative) const {
    const std::filesystem::path folder = m_path / relative;
    std::filesystem::create_directories(folder);
    return folder.string();
}

} // namespace quarvel::test
