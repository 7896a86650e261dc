// One line in the library's log for each quarantine action a host asks for: what was done, to
// which path, by whom, and how it ended, so that the log answers what was moved, restored or
// purged. Information level; the logger puts the time before it.
#pragma once

#include <string>
#include <string_view>

namespace quarvel::api {

struct Activity {
    std::string_view operation; // "isolate", "isolate-batch", "restore", "purge", "repair"
    std::string_view path;      // the path text worked with (a drive letter for repair)
    std::string_view info;      // the text recorded with the file; empty for none
    std::string_view detail;    // what else the line should say ("source deleted"); may be empty
    bool done = false;          // what the operation returned
    int error = 0;              // the errno it left
    bool raised = false;        // it ended by raising instead
};

// The line's text: the operation, then tab-separated fields (user=, path=, native=, info=, what
// else, result=), control characters escaped.
std::string lineOf(const Activity& activity);

// Opens the library's log first when no init has. Leaves errno as it found it and never throws:
// a log that cannot be written loses the line, nothing else.
void logActivity(const Activity& activity) noexcept;

// The line of one exported operation, written when it ends: with its result and the errno it
// leaves (ended), or as raised when it leaves by an exception.
class ActivityLine {
public:
    ActivityLine(std::string_view operation, std::string path, std::string info, std::string detail = {});
    ~ActivityLine();
    ActivityLine(const ActivityLine&) = delete;
    ActivityLine& operator=(const ActivityLine&) = delete;

    // Takes the result and errno as they stand now; gives the result back.
    bool ended(bool done);

private:
    std::string_view m_operation;
    std::string m_path;
    std::string m_info;
    std::string m_detail;
    bool m_ended = false;
    bool m_done = false;
    int m_error = 0;
};

} // namespace quarvel::api
