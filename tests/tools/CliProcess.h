// Runs the real quarvel binary as a child process: with pipes for standard output and error,
// or on a pseudo-terminal; with extra environment, a working folder, or another user.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quarvel::test {

class ReachableCopy;

struct CliOptions {
    bool terminal = false;          // standard output and error on one pseudo-terminal
    bool errTerminal = false;       // standard error alone on a pseudo-terminal, output on a pipe
    std::vector<std::string> env;   // NAME=VALUE entries added to the environment, replacing any of the name
    std::vector<std::string> unset; // names taken out of the environment
    std::string workingFolder;      // empty: the test's own
    std::optional<uid_t> user;      // run as this user (and group id equal to it), from a copy it can reach
    // Capacity of the standard output pipe; a small pipe makes the child wait for the reader.
    std::optional<int> pipeCapacity;
    // Started with SIGINT ignored, as a shell without job control starts a background job.
    bool interruptIgnored = false;
};

// Options with one field set.
CliOptions onTerminal();
CliOptions errOnTerminal();
CliOptions withEnv(std::string entry);
CliOptions inFolder(std::string folder);
CliOptions asUser(uid_t user);
CliOptions withPipeCapacity(int bytes);

struct CliResult {
    int exitStatus = -1; // -1 when the child did not exit normally
    std::string out;     // standard output (everything, on a terminal)
    std::string err;
};

class CliProcess {
public:
    explicit CliProcess(std::vector<std::string> args, CliOptions options = {});
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    // Reads until standard output holds a whole line more than was taken before, and returns
    // it without its line feed; nothing when the child ends or the time runs out first.
    std::optional<std::string> nextOutLine(std::chrono::milliseconds timeout = std::chrono::seconds(60));
    // Reads standard error, and nothing else, until it contains the text; false when the
    // child ends or time runs out.
    bool waitForErr(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(60));

    // Waits, reading nothing, until the standard output pipe has less than `room` bytes
    // free: a child that writes longer lines then waits for the reader. False on timeout.
    bool waitForFullOutPipe(std::size_t room, std::chrono::milliseconds timeout = std::chrono::seconds(60));

    void signal(int number);
    pid_t pid() const { return m_pid; }

    // Waits for the child to exit while reading only standard error, so a child that waits
    // on a full standard output pipe stays waiting; false when the time runs out.
    bool waitForExitWithoutReadingOut(std::chrono::milliseconds timeout = std::chrono::seconds(60));

    // Reads everything, waits for the exit and returns what was read (taken lines included).
    // A child still running after the timeout is killed and reported with exit status -1.
    CliResult finish(std::chrono::milliseconds timeout = std::chrono::seconds(120));

private:
    // Reads what is available within the timeout; false once the streams are closed.
    bool pump(std::chrono::milliseconds timeout, bool readOut = true);

    std::unique_ptr<ReachableCopy> m_copy; // what another user runs; goes after the child
    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_outText;
    std::string m_errText;
    std::size_t m_outTaken = 0;
    bool m_exited = false;
    int m_status = 0; // wait status once m_exited
};

// The path of the quarvel binary under test.
std::string cliPath();

// Runs quarvel with the arguments to its end.
CliResult runCli(std::vector<std::string> args, CliOptions options = {});

} // namespace quarvel::test
