/*
 * Copies the command and its library into a fresh temporary folder that other users can read and
 * run from, and collects the environment variables the copy needs. The constructor does it all,
 * folder first, since the copies and variables hold its path. The destructor deletes the folder.
 */
#include "ReachableCopy.h"

#include <boost/algorithm/string/join.hpp>
#include <boost/algorithm/string/split.hpp>
#include <cstdlib>
#include <stdexcept>

namespace quarvel::test {
namespace {

namespace fs = std::filesystem;

constexpr fs::perms kEveryoneReadsAndRuns = fs::perms::owner_all | fs::perms::group_read |
                                            fs::perms::group_exec | fs::perms::others_read |
                                            fs::perms::others_exec;

void copyInto(const fs::path& from, const fs::path& to) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, kEveryoneReadsAndRuns);
}

} // namespace

ReachableCopy::ReachableCopy() {
    std::string pattern = (fs::temp_directory_path() / "quarvel-copy.XXXXXX").string();
    // Replaces the X's in place, so pattern then holds the real folder name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_folder = pattern;
    try {
        // mkdtemp creates the folder with mode 0700, which would keep other users out.
        fs::permissions(m_folder, kEveryoneReadsAndRuns);
        copyInto(QUARVEL_CLI, binary());
        // Named by its soname, which the loader looks for in LD_LIBRARY_PATH.
        copyInto(QUARVEL_LIBRARY, m_folder / QUARVEL_LIBRARY_SONAME);
        m_env.push_back("LD_LIBRARY_PATH=" + m_folder.string());

        // The leak checker dies when it cannot read its suppressions: they come along.
        if (const char* options = std::getenv("LSAN_OPTIONS")) {
            std::vector<std::string> parts;
            boost::algorithm::split(parts, std::string(options), [](char c) { return c == ':'; });
            int count = 0;
            for (std::string& part : parts) {
                const std::string key = "suppressions=";
                if (part.starts_with(key) && part.size() > key.size()) {
                    // Numbered names (lsan-1.txt, lsan-2.txt) keep several suppression files
                    // apart.
                    const fs::path copy = m_folder / ("lsan-" + std::to_string(++count) + ".txt");
                    copyInto(part.substr(key.size()), copy);
                    part = key + copy.string();
                }
            }
            m_env.push_back("LSAN_OPTIONS=" + boost::algorithm::join(parts, ":"));
        }
    } catch (...) {
        // A throwing constructor never gets its destructor run, so the folder is removed here; the
        // error code keeps a failed removal from replacing the original exception.
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
        throw;
    }
}

ReachableCopy::~ReachableCopy() {
    std::error_code ignored;
    fs::remove_all(m_folder, ignored);
}

} // namespace quarvel::test
