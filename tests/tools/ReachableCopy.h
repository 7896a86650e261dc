// A copy of the quarvel binary that another user can run wherever the tree lies.
//
// The build tree may sit under a folder that only its owner can enter (a clone under /root), so
// a command run as another user could not even be started from there. The copy lives in a
// fresh temporary folder of mode 755 with the library beside it, and with its own copy of any
// file the sanitizers are told to read (their suppressions).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quarvel::test {

class ReachableCopy {
public:
    ReachableCopy();
    ~ReachableCopy();
    ReachableCopy(const ReachableCopy&) = delete;
    ReachableCopy& operator=(const ReachableCopy&) = delete;

    std::string binary() const { return (m_folder / "quarvel").string(); }
    // NAME=VALUE entries the copy runs with: the library found beside it, the sanitizers'
    // files read from the folder.
    const std::vector<std::string>& env() const { return m_env; }

private:
    std::filesystem::path m_folder;
    std::vector<std::string> m_env;
};

} // namespace quarvel::test
